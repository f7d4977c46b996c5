#pragma once

#include <mutex>
#include <vector>

#include "core/alerts/alarm_event.h"

namespace vantrell {

// Delivers every alarm event to each sink added, in order. A sink that throws does not keep
// the event from the others.
class AlarmFanout : public AlarmSink {
  public:
    void add(AlarmSink& sink);
    void remove(AlarmSink& sink);
    void raise(const AlarmEvent& event) override;
    void conditionEnded(const std::string& kind) override;

  private:
    std::vector<AlarmSink*> sinksCopy() const;

    mutable std::mutex mutex_;
    std::vector<AlarmSink*> sinks_;
};

}  // namespace vantrell
