#pragma once

#include "core/health/health_watch.h"
#include "core/runtime/alarm_outputs.h"

namespace vantrell {

// Tells the health watch what the journal hears, for as long as it lives: the journal's write
// failures and recoveries, and the other stations' heartbeats. Destroy it before the watch.
class HealthFeed {
  public:
    HealthFeed(AlarmOutputs& outputs, HealthWatch& watch);
    ~HealthFeed();
    HealthFeed(const HealthFeed&) = delete;
    HealthFeed& operator=(const HealthFeed&) = delete;

  private:
    AlarmOutputs& outputs_;
};

}  // namespace vantrell
