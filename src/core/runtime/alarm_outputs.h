#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/alarm_fanout.h"
#include "core/alerts/sms_gateway.h"
#include "core/alerts/webhook_sink.h"
#include "core/escalation/escalator.h"
#include "core/journal/journal_start.h"
#include "core/journal/journal_writer.h"
#include "core/journal/station_beat.h"
#include "core/net/http_client.h"
#include "core/samples/sample_writer.h"
#include "core/silence/silence_book.h"
#include "core/silence/silence_watch.h"

namespace vantrell {

class Logger;
class MonitorModel;
class SettingsStore;

// Where the monitor's alarms and samples go, assembled once for the window and the headless
// mode: the journal that [journal] "url" chooses (none when it is "off" or unusable), writing
// this station's heartbeat with its [config] "version", the webhooks of the robots set up (none
// without one), the fan-out that raises each alarm in both, and the minute sampler that stores the
// model's figures in the journal, and the escalation of what nobody acknowledged ([escalation],
// on a thread of its own, with a journal only). Main thread only, except alarms(), which the
// workers raise on.
class AlarmOutputs {
  public:
    AlarmOutputs(SettingsStore& settings, Logger& logger, const MonitorModel& model,
                 const JournalChoice& journal, Timeouts webhookTimeouts);
    // Closes (see close()).
    ~AlarmOutputs();
    AlarmOutputs(const AlarmOutputs&) = delete;
    AlarmOutputs& operator=(const AlarmOutputs&) = delete;

    // The sink the monitoring raises its alarms in.
    AlarmSink& alarms() { return fanout_; }
    // The silences the alarms are checked against as they are made: read from the journal
    // after each heartbeat (none without a journal). Any thread.
    const AlarmSilences& silences() const { return silences_; }
    SilenceBook& silenceBook() { return silences_; }
    // The journal's writer; null when there is no journal or after close().
    JournalWriter* journal() const { return journal_.get(); }

    // Besides the journal, every sample taken also goes to `listener` (the window's charts).
    void onSample(std::function<void(const SampleRow&)> listener);
    // Called often while monitoring runs (once a second): takes the minute's sample from the
    // model into the journal. Does nothing without a journal.
    void tickSampler();

    // After each heartbeat the journal writes, `listener` gets the rows of every other station
    // sharing the journal; when writing to the journal starts failing, and when it recovers,
    // `listener` hears it once each way. A listener set later hears at once, on the caller's
    // thread, the rows of the last heartbeat and a failure going on; otherwise listeners are
    // called on the journal's thread, never without a journal. After a setter returns, the
    // listener it replaced is not called again (an empty one unsubscribes).
    void onStations(std::function<void(std::vector<StationBeat>)> listener);
    void onJournalHealth(std::function<void(bool failing, std::string reason)> listener);

    // Each SMS of the escalation that the gateway took goes to `listener` with its text, on the
    // escalation's thread (the headless snapshot lists them with the alarms' SMS). The SMS sent
    // before a listener was set (the escalation starts with the outputs) it hears at once, on
    // the caller's thread. After the setter returns, the listener it replaced is not called
    // again.
    void onEscalationSms(std::function<void(const std::string& text)> listener);

    // The IP places the journal kept from the last 30 days, once its thread has read them:
    // waits up to bound (none without a journal, or when the bound passes first).
    std::vector<IpPlaceRow> storedIpPlaces(std::chrono::milliseconds bound);
    // Keeps an address's place in the journal, written on its thread. Any thread.
    void keepIpPlace(const std::string& address, const std::string& place);

    // A stop of the monitor, told to the group chats (not to the journal nor by SMS):
    // "监控已停止:" + reason goes to the webhooks as a "zhongduan" alarm, and the call waits up
    // to bound for it to be sent. Without webhooks it does nothing.
    void announceStop(const std::string& reason, std::chrono::milliseconds bound);

    // The shutdown order, to be called once the workers have stopped: the escalation stops (an
    // SMS in flight ends), the webhooks make their
    // last attempts within their bound; then the journal leaves the fan-out, the sampler goes,
    // and the journal's thread makes its last attempt and ends, logging the count of the
    // alarms it could not write before close() returns. A second call does nothing.
    void close();

  private:
    // The journal's listeners: set on the main thread, called on the journal's.
    struct JournalListeners {
        std::mutex mutex;
        std::function<void(std::vector<StationBeat>)> stations;
        std::function<void(bool, std::string)> health;
        std::optional<std::vector<StationBeat>> others;  // of the last heartbeat
        std::optional<std::string> failure;              // while writing fails, why
        std::condition_variable placesRead;
        std::optional<std::vector<IpPlaceRow>> places;  // kept, until taken
    };
    // The writer's options that hand its heartbeats and write health to listeners_.
    JournalWriter::Options listenedOptions();
    void startEscalation(SettingsStore& settings, Logger& logger, const JournalChoice& journal,
                         Timeouts timeouts);
    void stopEscalation();

    AlarmFanout fanout_;
    SilenceBook silences_;
    SilenceWatch silenceWatch_{silences_};  // on the journal's thread
    JournalListeners listeners_;            // outlives the journal's thread
    std::unique_ptr<JournalWriter> journal_;
    std::mutex journalMutex_;  // keepIpPlace() against close()
    std::unique_ptr<WebhookSink> webhooks_;
    std::unique_ptr<SmsGateway> escalationSms_;
    std::unique_ptr<Escalator> escalator_;  // uses webhooks_ and escalationSms_
    std::mutex escalationSmsMutex_;         // the listener against the escalation's thread
    std::function<void(const std::string&)> escalationSmsListener_;
    std::vector<std::string> unheardEscalationSms_;  // sent while no listener was set
    std::unique_ptr<SampleWriter> sampler_;
    std::function<void(const SampleRow&)> sampleListener_;
};

}  // namespace vantrell
