#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/alerts/alert_channels.h"

namespace vantrell {

// Records the text of every SMS asked for, in order, and passes the call on to another sender
// when one is given (its result is returned; true without one). Used by tests and by the
// headless mode's snapshot.
class RecordingSmsSender : public SmsSender {
  public:
    explicit RecordingSmsSender(SmsSender* next = nullptr) : next_(next) {}

    bool send(const std::string& text) override;
    std::vector<std::string> sent() const;
    void clear();

  private:
    SmsSender* next_;
    mutable std::mutex mutex_;
    std::vector<std::string> sent_;
};

}  // namespace vantrell
