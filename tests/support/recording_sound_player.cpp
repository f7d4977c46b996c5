/*
 * Records each sound's file name from soundFileName under the lock, then forwards the original
 * name to the next player, if any, after releasing it.
 */
#include "support/recording_sound_player.h"

#include "core/alerts/sound_path.h"

namespace vantrell {

void RecordingSoundPlayer::play(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        played_.push_back(soundFileName(name));
    }
    if (next_) next_->play(name);
}

std::vector<std::string> RecordingSoundPlayer::played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

void RecordingSoundPlayer::clear() {
    std::lock_guard lock(mutex_);
    played_.clear();
}

}  // namespace vantrell
