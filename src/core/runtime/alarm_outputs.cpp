/*
 * Builds the monitor's outputs and ties them together: the journal writer, the webhooks, the
 * fan-out that raises alarms in both, the sampler and the escalation. The writer's callbacks keep
 * the last heartbeat rows, a write failure and the stored IP places in listeners_ under its mutex,
 * for listeners and callers that come later. The escalation's SMS are buffered in the same way
 * until a listener is set. close() takes everything apart in an order where nothing is destroyed
 * while something still uses it.
 */
#include "core/runtime/alarm_outputs.h"

#include <exception>
#include <utility>

#include "core/alerts/alarm_raise.h"
#include "core/base/clock.h"
#include "core/base/logger.h"
#include "core/escalation/escalation_settings.h"
#include "core/journal/journal_location.h"

namespace vantrell {
namespace {

// The escalation's SMS kept for a listener set later; one SMS an alarm, a few an hour.
constexpr std::size_t kUnheardSmsKept = 100;

}  // namespace

AlarmOutputs::AlarmOutputs(SettingsStore& settings, Logger& logger, const MonitorModel& model,
                           const JournalChoice& journal, Timeouts webhookTimeouts)
    : journal_(startJournal(settings, journal, logger, listenedOptions())) {
    if (journal_) {
        fanout_.add(*journal_);
        // The sampler's callback uses journal_, so the sampler is made only with a journal and is
        // reset in close() before the journal goes.
        sampler_ = std::make_unique<SampleWriter>(model, [this](const SampleRow& row) {
            journal_->sample(row);
            if (sampleListener_) sampleListener_(row);
        });
    }
    webhooks_ =
        startWebhooks(settings, logger, webhookTimeouts, readJournalSettings(settings).station,
                      webhookOutcomesTo(journal_.get()));
    if (webhooks_) fanout_.add(*webhooks_);
    silenceWatch_.setGroupChat(webhooks_.get());
    if (journal_) startEscalation(settings, logger, journal, webhookTimeouts);
}

void AlarmOutputs::startEscalation(SettingsStore& settings, Logger& logger,
                                   const JournalChoice& journal, Timeouts timeouts) {
    try {
        EscalationSettings escalation = readEscalationSettings(settings, logger);
        if (!escalation.on) return;
        escalationSms_ = std::make_unique<SmsGateway>(settings, logger, timeouts);
        EscalationLadder::Channels channels;
        channels.groupChat = webhooks_.get();
        // Returns the gateway's failure text when sending fails and an empty string once the
        // gateway took the SMS. Taken texts go to the listener, or into the buffer until it holds
        // kUnheardSmsKept; after that, further texts are dropped.
        channels.sms = [this, sms = escalationSms_.get()](const std::string& phone,
                                                          const std::string& text) {
            if (!sms->sendTo(phone, text)) return sms->lastFailure();
            std::lock_guard lock(escalationSmsMutex_);
            if (escalationSmsListener_)
                escalationSmsListener_(text);
            else if (unheardEscalationSms_.size() < kUnheardSmsKept)
                unheardEscalationSms_.push_back(text);
            return std::string();
        };
        channels.log = [&logger](const std::string& line) { logger.log(line); };
        escalator_ = std::make_unique<Escalator>(
            journalConnector(settings, journal, logger),
            EscalationLadder(std::move(escalation), readJournalSettings(settings).station,
                             std::move(channels)),
            logger);
    } catch (const std::exception& e) {
        // A failure while reading settings or starting leaves escalator_ unset with a log line,
        // and the rest of the outputs still start.
        logger.log("报警升级失败:" + std::string(e.what()));
    }
}

void AlarmOutputs::onEscalationSms(std::function<void(const std::string& text)> listener) {
    std::lock_guard lock(escalationSmsMutex_);
    escalationSmsListener_ = std::move(listener);
    if (!escalationSmsListener_) return;
    // The buffer is replayed under the same mutex the SMS channel takes, so no text is heard twice
    // or lost between the replay and new sends.
    for (const auto& text : std::exchange(unheardEscalationSms_, {})) escalationSmsListener_(text);
}

void AlarmOutputs::stopEscalation() {
    // Aborting first ends an SMS in flight; the escalator is destroyed before the gateway that its
    // SMS channel points to.
    if (escalationSms_) escalationSms_->abortTransfers();
    escalator_.reset();
    escalationSms_.reset();
}

AlarmOutputs::~AlarmOutputs() { close(); }

void AlarmOutputs::onSample(std::function<void(const SampleRow&)> listener) {
    sampleListener_ = std::move(listener);
}

JournalWriter::Options AlarmOutputs::listenedOptions() {
    JournalWriter::Options o;
    o.onStations = [this](std::vector<StationBeat> others) {
        std::lock_guard lock(listeners_.mutex);
        listeners_.others = others;
        if (listeners_.stations) listeners_.stations(std::move(others));
    };
    o.onIpPlaces = [this](std::vector<IpPlaceRow> places) {
        std::lock_guard lock(listeners_.mutex);
        listeners_.places = std::move(places);
        listeners_.placesRead.notify_all();
    };
    o.onBeat = [this](JournalStore& store) { silenceWatch_.pass(store); };
    o.onWriteHealth = [this](bool failing, const std::string& reason) {
        std::lock_guard lock(listeners_.mutex);
        listeners_.failure = failing ? std::optional(reason) : std::nullopt;
        if (listeners_.health) listeners_.health(failing, reason);
    };
    return o;
}

void AlarmOutputs::onStations(std::function<void(std::vector<StationBeat>)> listener) {
    std::lock_guard lock(listeners_.mutex);
    listeners_.stations = std::move(listener);
    if (listeners_.stations && listeners_.others) listeners_.stations(*listeners_.others);
}

void AlarmOutputs::onJournalHealth(std::function<void(bool failing, std::string reason)> listener) {
    std::lock_guard lock(listeners_.mutex);
    listeners_.health = std::move(listener);
    // The journal tells of a failure only once, maybe before anyone listened.
    if (listeners_.health && listeners_.failure) listeners_.health(true, *listeners_.failure);
}

std::vector<IpPlaceRow> AlarmOutputs::storedIpPlaces(std::chrono::milliseconds bound) {
    if (!journal_) return {};
    std::unique_lock lock(listeners_.mutex);
    listeners_.placesRead.wait_for(lock, bound, [this] { return listeners_.places.has_value(); });
    // Leaves an empty list in places, so a later call returns at once with no rows; after a
    // timeout nothing was read and the result is empty.
    return std::exchange(listeners_.places, std::vector<IpPlaceRow>{})
        .value_or(std::vector<IpPlaceRow>{});
}

void AlarmOutputs::keepIpPlace(const std::string& address, const std::string& place) {
    const Clock& clock = Clock::instance();
    std::lock_guard lock(journalMutex_);
    if (journal_)
        journal_->ipPlace({address, place, formatDateTime(clock.now()), clock.unixMs() / 1000});
}

void AlarmOutputs::tickSampler() {
    if (sampler_) sampler_->tick();
}

void AlarmOutputs::announceStop(const std::string& reason, std::chrono::milliseconds bound) {
    if (!webhooks_) return;
    // Raised directly on the webhooks, not through the fan-out, so the journal does not record it.
    webhooks_->raise(makeAlarm(kInterruptionKind, "监控已停止:" + reason));
    webhooks_->waitIdle(bound);
}

void AlarmOutputs::close() {
    // The escalation stops first because it uses the webhooks; the silence watch drops its group
    // chat before the webhooks close.
    stopEscalation();
    silenceWatch_.setGroupChat(nullptr);
    if (webhooks_) webhooks_->close();
    if (!journal_) return;
    fanout_.remove(*journal_);
    sampler_.reset();
    std::unique_ptr<JournalWriter> journal;
    {
        std::lock_guard lock(journalMutex_);
        // Taken out under the lock and destroyed outside it, so keepIpPlace sees null afterwards
        // and is not blocked through the writer's last attempt; a null journal_ also ends a second
        // call at the check above.
        journal = std::move(journal_);
    }
    journal.reset();
}

}  // namespace vantrell
