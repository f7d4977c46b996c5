#pragma once

#include "core/alerts/alarm_event.h"

namespace vantrell {

// Which silence covers an alarm now. Implementations answer at once from what they hold (no
// I/O on the caller's thread) and are safe to call from any thread.
class AlarmSilences {
  public:
    virtual ~AlarmSilences() = default;
    // The id of the silence that covers the alarm at the clock's time; 0 for none.
    virtual long long silencing(const AlarmEvent& alarm) const = 0;

    // Silences nothing, for monitors without a journal.
    static const AlarmSilences& none();
};

}  // namespace vantrell
