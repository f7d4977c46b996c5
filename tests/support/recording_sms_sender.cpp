#include "support/recording_sms_sender.h"

namespace vantrell {

bool RecordingSmsSender::send(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(text);
    }
    return next_ ? next_->send(text) : true;
}

std::vector<std::string> RecordingSmsSender::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void RecordingSmsSender::clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
}

}  // namespace vantrell
