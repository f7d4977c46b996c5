#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/base/clock.h"

namespace vantrell::sim {

// Adds seconds to a local date and time (calendar arithmetic, no time zone).
LocalDateTime addSeconds(const LocalDateTime& t, std::int64_t seconds);
// Parses "yyyy-mm-dd hh:nn:ss" or "yyyy-mm-dd"; throws std::invalid_argument otherwise.
LocalDateTime parseDateTime(const std::string& text);

// The simulator's own time: the process clock plus an offset, or frozen at one instant.
// Freezing also stops the churn, so scripted tests see a still world.
class SimClock {
  public:
    LocalDateTime now() const;
    bool frozen() const;
    void freeze();
    void freezeAt(const LocalDateTime& t);
    void unfreeze();
    void step(std::int64_t seconds);

  private:
    mutable std::mutex mutex_;
    bool frozen_ = false;
    LocalDateTime frozenAt_;
    std::int64_t offset_ = 0;
};

}  // namespace vantrell::sim
