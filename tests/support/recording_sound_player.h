#pragma once

#include <string>
#include <vector>

#include "core/alerts/alert_channels.h"
#include "support/event_journal.h"
#include "support/recorded.h"

namespace vantrell::testing {

// Every sound asked for ("sound\\chicang.wav"), in order, from any thread; also written to a
// journal as "sound:<file>" when one is given.
class RecordingSoundPlayer : public SoundPlayer {
  public:
    explicit RecordingSoundPlayer(Journal* journal = nullptr) : played_(journal, "sound:") {}
    void play(const std::string& name) override { played_.add(name); }
    std::vector<std::string> played() const { return played_.all(); }
    void clear() { played_.clear(); }

  private:
    Recorded played_;
};

}  // namespace vantrell::testing
