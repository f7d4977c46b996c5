#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/alerts/alert_channels.h"

namespace vantrell {

// Records the bare file name ("chicang.wav") of every sound started, in order, and passes the
// call on to another player when one is given. Used by tests and by the headless mode.
class RecordingSoundPlayer : public SoundPlayer {
  public:
    explicit RecordingSoundPlayer(SoundPlayer* next = nullptr) : next_(next) {}

    void play(const std::string& name) override;
    std::vector<std::string> played() const;
    void clear();

  private:
    SoundPlayer* next_;
    mutable std::mutex mutex_;
    std::vector<std::string> played_;
};

}  // namespace vantrell
