#pragma once

#include <string>
#include <string_view>

namespace vantrell {

// Form encoding of the SMS request: letters, digits and ! $ ' ( ) * - . @ _ stay, a space
// becomes "+", every other byte "%XX" with upper-case hex digits. The input ends at its first
// zero byte.
std::string urlEncode(std::string_view bytes);

}  // namespace vantrell
