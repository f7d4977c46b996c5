#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/alerts/alarm_fanout.h"
#include "core/alerts/webhook_sink.h"
#include "core/journal/journal_start.h"
#include "core/journal/journal_writer.h"
#include "core/net/http_client.h"
#include "core/samples/sample_writer.h"

namespace vantrell {

class Logger;
class MonitorModel;
class SettingsStore;

// Where the monitor's alarms and samples go, assembled once for the window and the headless
// mode: the journal that [journal] "url" chooses (none when it is "off" or unusable), the
// webhooks of the robots set up (none without one), the fan-out that raises each alarm in
// both, and the minute sampler that stores the model's figures in the journal. Main thread
// only, except alarms(), which the workers raise on.
class AlarmOutputs {
  public:
    AlarmOutputs(const SettingsStore& settings, Logger& logger, const MonitorModel& model,
                 const JournalChoice& journal, Timeouts webhookTimeouts);
    // Closes (see close()).
    ~AlarmOutputs();
    AlarmOutputs(const AlarmOutputs&) = delete;
    AlarmOutputs& operator=(const AlarmOutputs&) = delete;

    // The sink the monitoring raises its alarms in.
    AlarmSink& alarms() { return fanout_; }
    // The journal's writer; null when there is no journal or after close().
    JournalWriter* journal() const { return journal_.get(); }

    // Besides the journal, every sample taken also goes to `listener` (the window's charts).
    void onSample(std::function<void(const SampleRow&)> listener);
    // Called often while monitoring runs (once a second): takes the minute's sample from the
    // model into the journal. Does nothing without a journal.
    void tickSampler();

    // A stop of the monitor, told to the group chats (not to the journal nor by SMS):
    // "监控已停止:" + reason goes to the webhooks as a "zhongduan" alarm, and the call waits up
    // to bound for it to be sent. Without webhooks it does nothing.
    void announceStop(const std::string& reason, std::chrono::milliseconds bound);

    // The shutdown order, to be called once the workers have stopped: the webhooks make their
    // last attempts within their bound; then the journal leaves the fan-out, the sampler goes,
    // and the journal's thread makes its last attempt and ends, logging the count of the
    // alarms it could not write before close() returns. A second call does nothing.
    void close();

  private:
    AlarmFanout fanout_;
    std::unique_ptr<JournalWriter> journal_;
    std::unique_ptr<WebhookSink> webhooks_;
    std::unique_ptr<SampleWriter> sampler_;
    std::function<void(const SampleRow&)> sampleListener_;
};

}  // namespace vantrell
