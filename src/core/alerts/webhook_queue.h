#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/alerts/alarm_event.h"
#include "core/alerts/webhook_message.h"
#include "core/alerts/webhook_settings.h"

namespace vantrell {

// The messages waiting for one webhook, and the pace they may leave at. Times are the Clock's
// steady milliseconds.
//
// At most rateLimit sends (tries included) leave in any ratePeriod. An alarm that would go past
// that rate joins the last message queued past it, one line each, while that one has not been
// tried and stays within the service's size limit. Past maxQueued messages, the oldest waiting
// ones are merged into one "N条报警已合并" line.
class WebhookQueue {
  public:
    struct Limits {
        std::size_t rateLimit = 20;
        std::int64_t ratePeriodMs = 60 * 1000LL;
        std::size_t maxQueued = 60;
    };

    WebhookQueue(WebhookConfig config, std::string station, Limits limits);

    void push(const AlarmEvent& event, std::int64_t nowMs);
    bool empty() const { return queue_.empty(); }
    // The earliest time the rate lets the next send leave; nowMs when it may leave now.
    std::int64_t sendableAt(std::int64_t nowMs);
    // The front message, for a try that starts now: it is counted against the rate, and
    // nothing joins it or is merged into it any more.
    WebhookMessage startSend(std::int64_t nowMs);
    // Removes the front message once its outcome is settled.
    void popFront();
    // Every message still queued, in order; the queue is then empty.
    std::vector<WebhookMessage> takeAll();

  private:
    struct Queued {
        WebhookMessage message;
        bool pastRate = false;  // queued past the rate: open to later alarms until tried
        bool started = false;
        // At least the message's counted size (webhookCountedSize); 0 when not known.
        std::size_t sizeBound = 0;
    };

    void forget(std::int64_t nowMs);  // drops the sends older than the rate period
    // Adds event to q's message when the message stays within the service's size limit.
    bool join(Queued& q, const AlarmEvent& event);
    void fold();

    const WebhookConfig config_;
    const std::string station_;
    const Limits limits_;
    std::deque<Queued> queue_;
    std::deque<std::int64_t> sends_;  // when each try of the last rate period started
};

}  // namespace vantrell
