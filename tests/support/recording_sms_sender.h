#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/alerts/alert_channels.h"
#include "support/event_journal.h"
#include "support/recorded.h"

namespace vantrell::testing {

// Every SMS text asked for, in order, from any thread; also written to a journal as
// "sms:<text>" when one is given. Answers true unless `fails`; throws like a dead gateway
// when `throws`. Set the switches before the first send.
class RecordingSmsSender : public SmsSender {
  public:
    explicit RecordingSmsSender(Journal* journal = nullptr) : sent_(journal, "sms:") {}
    bool send(const std::string& text) override;
    std::vector<std::string> sent() const { return sent_.all(); }
    void clear() { sent_.clear(); }

    bool fails = false;
    bool throws = false;
    // Runs during the send, as events handled while the window waits for the gateway.
    std::function<void()> whileSending;

  private:
    Recorded sent_;
};

}  // namespace vantrell::testing
