#pragma once

#include <chrono>
#include <optional>

namespace vantrell {

class Logger;

// The headless monitor's start after a failed one (the back office or the network not reachable
// yet): the next try comes 5 s after the first failure, and the wait doubles after each further
// one, up to 5 minutes. Each failure logs when the next try comes.
class StartRetry {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kFirstWait{5};
    static constexpr std::chrono::seconds kLongestWait{300};

    // A start failed at now; returns the wait before the next try.
    std::chrono::seconds failed(Logger& logger, Clock::time_point now);
    // True, once, when the next try is due at now.
    bool due(Clock::time_point now);

  private:
    std::chrono::seconds wait_{0};
    std::optional<Clock::time_point> next_;
};

}  // namespace vantrell
