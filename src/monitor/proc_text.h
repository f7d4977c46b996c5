#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrell {

// An amount as whole yuan: the general number format cut at its "." with every "," removed,
// so it is truncated toward zero and a value between -1 and 0 reads "-0".
std::string wholeYuan(double v);
// s with every occurrence of what removed.
std::string withoutAll(std::string_view s, std::string_view what);
// s from just after the first marker, less (marker length - k) characters: advancing by 20
// into a long cell marker leaves s inside it. A missing marker keeps s from index k - 1.
std::string_view advancePast(std::string_view s, std::string_view marker, std::size_t k);
// The text between the first ">" and the following "<", without CR LF pairs and tabs.
std::string cellText(std::string_view s);
// A whole number text (optional sign, digits), or empty.
std::optional<std::int64_t> tryInteger(std::string_view s);
// As tryInteger, but throws std::invalid_argument for anything else.
std::int64_t toInteger(std::string_view s);

}  // namespace vantrell
