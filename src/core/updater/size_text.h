#pragma once

#include <cstdint>
#include <string>

namespace vantrell {

// `formatSize`: kilobytes rounded half to even; "%d KB" up to 1000 of them, above that
// "%.2f MB" of the rounded kilobytes / 1024. Independent of the process locale.
std::string formatSize(std::int32_t b);

// "下载速度:%.2fkb/s"
std::string formatSpeed(double kbPerSecond);

}  // namespace vantrell
