#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/alerts/alarm_event.h"
#include "core/alerts/webhook_message.h"
#include "core/alerts/webhook_queue.h"
#include "core/alerts/webhook_settings.h"
#include "core/base/worker_thread.h"
#include "core/net/http_client.h"

namespace vantrell {

class Logger;
class SettingsStore;

// Longest robot answer read; a robot's answer is a short status.
inline constexpr std::int64_t kWebhookMaxAnswerBytes = 64 * 1024LL;
// Longest time one send takes in all, however slowly a robot or a proxy answers.
inline constexpr std::chrono::milliseconds kWebhookSendLimit = std::chrono::seconds(10);

// Sends one message now, blocking; empty when the robot took it, else the reason (never the
// address's token or the secret). No redirect is followed: a 3xx answer fails as "HTTP 302".
std::string sendWebhookMessage(const WebhookConfig& config, const WebhookMessage& message,
                               Timeouts timeouts, const std::atomic<bool>* abort = nullptr);

// Hears how one alarm event fared at one webhook.
using OutcomeHandler = std::function<void(std::uint64_t eventId, const std::string& outcome)>;

// The alarm sink that posts alarms to group-chat robots. raise() only queues; one thread of
// its own sends, in order per webhook, each send bounded by sendLimit in all. A failed send is
// tried again after each retry delay; after the last one a log line names the failure (one per
// outage) and the next success logs the recovery. Each webhook's queue keeps its pace, merges
// the alarms past its rate and stays bounded (WebhookQueue). A repeating alarm sends once per
// episode. Times come from Clock::instance().
class WebhookSink : public AlarmSink, private WorkerThread {
  public:
    struct Options {
        std::string station;
        Timeouts timeouts = Timeouts::both(std::chrono::seconds(10));
        std::chrono::milliseconds sendLimit = kWebhookSendLimit;
        std::vector<std::chrono::milliseconds> retryDelays{
            std::chrono::seconds(1), std::chrono::seconds(5), std::chrono::seconds(30)};
        WebhookQueue::Limits queue;
        // Told, on the sink's thread, how each alarm event fared at each webhook once that is
        // settled: "webhookN: sent", "webhookN: failed: " + reason, or "webhookN: not sent"
        // (still queued at close).
        OutcomeHandler onOutcome;
    };

    WebhookSink(const std::vector<WebhookConfig>& webhooks, Logger& logger, Options options);
    ~WebhookSink() override;
    WebhookSink(const WebhookSink&) = delete;
    WebhookSink& operator=(const WebhookSink&) = delete;

    void raise(const AlarmEvent& event) override;
    void conditionEnded(const std::string& kind) override;
    // The recovery's text goes out as a message of its own.
    void episodeEnded(const AlarmEvent& recovery) override;

    // Aborts the send in flight, stops the thread and logs each alarm still queued as not
    // sent. Called by the destructor; later alarms are dropped.
    void close();
    // Waits until every queue is empty and no send is in flight; false on time-out.
    bool waitIdle(std::chrono::milliseconds timeout);

  private:
    struct Channel {
        WebhookConfig config;
        WebhookQueue queue;
        std::size_t tries = 0;  // failed tries of the front message
        std::int64_t nextTryMs = 0;
        bool failing = false;
    };

    void run();
    // The first webhook with a message to send now; else null, and wakeMs is when the next one
    // is (INT64_MAX when none). Caller holds mutex_.
    Channel* due(std::int64_t nowMs, std::int64_t& wakeMs);
    struct Settled {
        std::string line;     // the log line to write, if any
        std::string outcome;  // the front message's outcome, once it has left the queue
    };
    // Records the outcome of the front message's try.
    Settled settle(Channel& channel, const std::string& fault, std::int64_t nowMs);
    // Hands each event of the message its outcome; caller does not hold mutex_.
    void tell(const WebhookMessage& message, const std::string& outcome) const;

    Logger& logger_;
    const Options options_;

    // Under mutex_.
    std::condition_variable idle_;
    std::vector<Channel> channels_;
    std::set<std::string> openEpisodes_;
    bool sending_ = false;
    std::atomic<bool> abort_{false};
};

// The sink for the webhooks of config.ini that are on; null when none is. station names this
// monitor in json messages; onOutcome, when set, hears each send's outcome.
std::unique_ptr<WebhookSink> startWebhooks(const SettingsStore& settings, Logger& logger,
                                           Timeouts timeouts, std::string station,
                                           OutcomeHandler onOutcome = {});

}  // namespace vantrell
