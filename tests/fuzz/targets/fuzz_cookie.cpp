#include <string>
#include <string_view>

#include "core/collect/cookie_text.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runCookie(const std::uint8_t* data, std::size_t size) {
    const std::string_view cookie(reinterpret_cast<const char*>(data), size);
    // A session is only found in a well-formed text that names it; a well-formed text holds no
    // control character (it goes into a header as it is).
    const auto pairs = parseCookie(cookie);
    if (holdsSession(cookie)) {
        FUZZ_CHECK(pairs.has_value());
        FUZZ_CHECK(cookie.find("DWRSESSIONID=") != std::string_view::npos);
    }
    if (pairs)
        for (const char c : cookie) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    // The masked text keeps the names and hides every value: each "; "-separated part is "***",
    // or a name without "=", ";" or a space followed by "=***".
    const std::string masked = maskCookie(cookie);
    FUZZ_CHECK(masked.size() <= 5 * cookie.size() + 5);
    std::string_view rest = masked;
    while (!rest.empty()) {
        const auto sep = rest.find("; ");
        std::string_view part = rest.substr(0, sep);
        rest = sep == std::string_view::npos ? std::string_view{} : rest.substr(sep + 2);
        FUZZ_CHECK(part.ends_with("***"));
        if (part == "***") continue;
        FUZZ_CHECK(part.ends_with("=***"));
        part.remove_suffix(4);
        FUZZ_CHECK(!part.empty() && part.find_first_of("=; ") == std::string_view::npos);
    }
    return 0;
}

}  // namespace vantrell::fuzz
