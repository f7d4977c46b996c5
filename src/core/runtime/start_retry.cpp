/*
 * Computes the doubling wait between start retries and answers, from a stored due time, whether a
 * retry should run now.
 */
#include "core/runtime/start_retry.h"

#include <algorithm>
#include <string>

#include "core/base/logger.h"

namespace vantrell {

std::chrono::seconds StartRetry::failed(Logger& logger, Clock::time_point now) {
    // Successive waits run 5, 10, 20, 40, 80, 160, then 300 s: the doubling to 320 is cut at
    // kLongestWait.
    wait_ = wait_.count() == 0 ? kFirstWait : std::min(wait_ * 2, kLongestWait);
    next_ = now + wait_;
    logger.log("启动失败," + std::to_string(wait_.count()) + "秒后重试");
    return wait_;
}

bool StartRetry::due(Clock::time_point now) {
    if (!next_ || now < *next_) return false;
    next_.reset();
    return true;
}

}  // namespace vantrell
