#pragma once

#include <cstddef>
#include <string_view>

namespace vantrell {

// The first occurrence of needle in s at or after `from`, as std::string_view::find gives it
// (npos when absent), but faster on markup: sixteen start positions are tested at a time on
// the needle's first and last characters before a candidate is compared in full.
std::size_t findMarker(std::string_view s, std::string_view needle, std::size_t from = 0);

}  // namespace vantrell
