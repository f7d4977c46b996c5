/*
 * Splits the input as an update manifest: its fields hold no '#' and together fit in the input,
 * and a non-empty archive URL starts and ends with a byte above space; the other accessors need
 * only not crash.
 */
#include <string>
#include <string_view>

#include "core/updater/manifest.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runManifest(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const Manifest m = splitManifest(body);
    std::size_t joined = 0;
    for (const auto& f : m.list) {
        FUZZ_CHECK(f.find('#') == std::string::npos);
        joined += f.size();
    }
    FUZZ_CHECK(joined <= body.size());
    (void)m.version();
    (void)m.program();
    (void)m.field(7);
    const std::string url = m.archiveUrl();
    FUZZ_CHECK(url.empty() || (static_cast<unsigned char>(url.front()) > 32 &&
                               static_cast<unsigned char>(url.back()) > 32));
    (void)trimControl(body);
    return 0;
}

}  // namespace vantrell::fuzz
