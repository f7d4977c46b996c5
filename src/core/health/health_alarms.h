#pragma once

#include <chrono>
#include <cstdint>

#include "core/health/health_watch.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// The interruption alarm ("zhongduan"): each start and end of an episode is logged, goes to
// the alarm sinks (journal, webhooks) as one event of its episode, and by SMS when [health]
// "sms" is on; a start also plays its sound when [health] "sound" is on.
class HealthAlarms {
  public:
    static constexpr const char* kKind = "zhongduan";

    HealthAlarms(MonitorEnv& env, HealthOptions options) : env_(env), watch_(options) {}

    HealthWatch& watch() { return watch_; }
    // Main thread, often: checks the watch at most once a second and tells what it found.
    void tick();
    void tell(const HealthNotice& notice);

  private:
    MonitorEnv& env_;
    HealthWatch watch_;
    std::int64_t lastCheckMs_ = -1'000'000;
};

}  // namespace vantrell
