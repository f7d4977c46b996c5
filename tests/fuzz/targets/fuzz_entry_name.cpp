#include <string>
#include <string_view>

#include "core/updater/safe_extract.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runEntryName(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    if (!isSafeEntryName(name)) return 0;
    // An accepted name stays inside the destination: relative, no drive or stream, and no
    // ".." part whichever separator the archive used.
    FUZZ_CHECK(!name.empty() && name.front() != '/' && name.front() != '\\');
    FUZZ_CHECK(name.find(':') == std::string_view::npos);
    std::string part;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            FUZZ_CHECK(part != "..");
            part.clear();
        } else {
            part += name[i];
        }
    }
    return 0;
}

}  // namespace vantrell::fuzz
