#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vantrell {

// "设置生效": each number that is exactly 11 characters long, the two joined by ","; numbers of
// any other length are left out.
std::string buildPhoneSetting(std::string_view first, std::string_view second);
// The stored phone setting split at its first ",": the part before it and everything after
// it; without a "," the whole value and an empty second part.
std::pair<std::string, std::string> splitPhoneSetting(std::string_view value);
// Number of characters (code points) of a UTF-8 text.
std::size_t utf8Length(std::string_view text);

}  // namespace vantrell
