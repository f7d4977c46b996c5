#include "core/updater/size_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantrell {
namespace {

std::string fixed2(double v) {
    // Room for the largest double in fixed notation: sign, 309 digits, point and two decimals.
    char buf[std::numeric_limits<double>::max_exponent10 + 8];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string formatSize(std::int32_t b) {
    // Halves are exact in binary, so nearbyint's default mode rounds them to even.
    const double k = std::nearbyint(static_cast<double>(b) / 1024.0);
    if (k <= 1000) return std::to_string(static_cast<std::int64_t>(k)) + " KB";
    return fixed2(k / 1024.0) + " MB";
}

std::string formatSpeed(double kbPerSecond) { return "下载速度:" + fixed2(kbPerSecond) + "kb/s"; }

}  // namespace vantrell
