#include <string>
#include <string_view>

#include "core/collect/cookie_text.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runCookie(const std::uint8_t* data, std::size_t size) {
    const std::string_view cookie(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(holdsSession(cookie) == (cookie.find("DWRSESSIONID") != std::string_view::npos));
    // The masked text keeps the names and hides every value: each "; "-separated part is a
    // name without "=" or ";", followed by "=***" when the pair had a value.
    const std::string masked = maskCookie(cookie);
    FUZZ_CHECK(masked.size() <= 4 * cookie.size() + 4);
    std::string_view rest = masked;
    while (!rest.empty()) {
        const auto sep = rest.find("; ");
        std::string_view part = rest.substr(0, sep);
        rest = sep == std::string_view::npos ? std::string_view{} : rest.substr(sep + 2);
        FUZZ_CHECK(!part.empty());
        if (part.ends_with("=***")) part.remove_suffix(4);
        FUZZ_CHECK(part.find_first_of("=;") == std::string_view::npos);
    }
    return 0;
}

}  // namespace vantrell::fuzz
