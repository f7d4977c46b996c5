#pragma once

#include <mutex>
#include <vector>

#include "core/alerts/alarm_silences.h"
#include "core/journal/silence_row.h"

namespace vantrell {

// The silences in force as this station last read them from the journal (the desk shares
// them there), for the alarms to be checked against as they are made. Any thread.
class SilenceBook : public AlarmSilences {
  public:
    long long silencing(const AlarmEvent& alarm) const override;

    // The journal's active silences, replacing those held.
    void replace(std::vector<SilenceRow> active);
    std::vector<SilenceRow> active() const;
    // A silence made (ended false) or ended early here, held until the next replace().
    void change(const SilenceRow& silence, bool ended);

  private:
    mutable std::mutex mutex_;
    std::vector<SilenceRow> rows_;
};

}  // namespace vantrell
