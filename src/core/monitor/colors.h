#pragma once

#include <cstdint>

namespace vantrell {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The palette of the monitoring page's figures and lists, named like Qt's colours
// (colors::red), not like other constants.
// NOLINTBEGIN(readability-identifier-naming)
namespace colors {
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb green{0, 128, 0};
inline constexpr Rgb blue{0, 0, 255};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb yellow{255, 255, 0};
inline constexpr Rgb lightRed{247, 122, 125};
inline constexpr Rgb lightGreen{120, 249, 125};
inline constexpr Rgb amber{247, 199, 55};
inline constexpr Rgb pink{253, 165, 165};
inline constexpr Rgb paleGreen{171, 246, 137};
inline constexpr Rgb magenta{219, 26, 215};
}  // namespace colors
// NOLINTEND(readability-identifier-naming)

}  // namespace vantrell
