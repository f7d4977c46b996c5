/*
 * Builds and splits the stored phone setting; utf8Length makes the length test of 11 count code
 * points rather than bytes.
 */
#include "core/settings/phone_setting.h"

namespace vantrell {

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string buildPhoneSetting(std::string_view first, std::string_view second) {
    std::string result;
    if (utf8Length(first) == 11) result = first;
    if (utf8Length(second) == 11) {
        if (!result.empty()) result += ',';
        result += second;
    }
    return result;
}

std::pair<std::string, std::string> splitPhoneSetting(std::string_view value) {
    const auto comma = value.find(',');
    if (comma == std::string_view::npos) return {std::string(value), {}};
    return {std::string(value.substr(0, comma)), std::string(value.substr(comma + 1))};
}

}  // namespace vantrell
