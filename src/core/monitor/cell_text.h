#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/collect/markup_scan.h"

namespace vantrell {

// The processors read cells with the collection engine's scanner.
using markup::advancePast;
using markup::cellText;
using markup::removeAll;

// An amount as whole yuan: the general number format cut at its "." with every "," removed,
// so it is truncated toward zero and a value between -1 and 0 reads "-0".
std::string wholeYuan(double v);
// A whole number text (optional sign, digits), or empty.
std::optional<std::int64_t> tryInteger(std::string_view s);
// As tryInteger, but throws std::invalid_argument for anything else.
std::int64_t toInteger(std::string_view s);

}  // namespace vantrell
