#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/alerts/alarm_event.h"

namespace vantrell {

// Delivers every alarm event to each sink added, in order, numbered (AlarmEvent::id) so that
// one sink's later outcome can find another's record. A sink that throws does not keep the
// event from the others.
class AlarmFanout : public AlarmSink {
  public:
    void add(AlarmSink& sink);
    void remove(AlarmSink& sink);
    void raise(const AlarmEvent& event) override;
    void conditionEnded(const std::string& kind) override;
    void episodeEnded(const AlarmEvent& recovery) override;

  private:
    std::vector<AlarmSink*> sinksCopy() const;

    mutable std::mutex mutex_;
    std::vector<AlarmSink*> sinks_;
    std::atomic<std::uint64_t> lastId_{0};
};

}  // namespace vantrell
