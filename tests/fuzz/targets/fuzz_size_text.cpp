/*
 * Reads up to four input bytes as a signed size for formatSize and, when eight more follow, a
 * double for formatSpeed, checking that each text ends in its unit and keeps to a small set of
 * characters.
 */
#include <cstring>
#include <string>

#include "core/updater/size_text.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runSizeText(const std::uint8_t* data, std::size_t size) {
    std::int32_t b = 0;
    // A short input fills only the first bytes of b and the rest stay zero, so an empty input
    // formats the size 0.
    std::memcpy(&b, data, size < sizeof b ? size : sizeof b);
    const std::string text = formatSize(b);
    FUZZ_CHECK(text.ends_with(" KB") || text.ends_with(" MB"));
    FUZZ_CHECK(text.find_first_not_of("0123456789.- KMB") == std::string::npos);
    double speed = 0;
    if (size >= sizeof b + sizeof speed) {
        // Any bit pattern is taken as it is, so infinities and NaN reach formatSpeed too.
        std::memcpy(&speed, data + sizeof b, sizeof speed);
        const std::string text2 = formatSpeed(speed);
        FUZZ_CHECK(text2.ends_with("kb/s"));
        // The figure itself: digits, sign, point, or the names of the special values.
        const std::string figure =
            text2.substr(std::strlen("下载速度:"), text2.size() - std::strlen("下载速度:") - 4);
        FUZZ_CHECK(!figure.empty());
        FUZZ_CHECK(figure.find_first_not_of("0123456789.-infa") == std::string::npos);
    }
    return 0;
}

}  // namespace vantrell::fuzz
