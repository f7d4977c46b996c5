#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/alerts/alarm_event.h"
#include "core/base/worker_thread.h"
#include "core/journal/ip_place_row.h"
#include "core/journal/journal_store.h"
#include "core/journal/setting_change.h"
#include "core/journal/station_beat.h"

namespace vantrell {

class Logger;

// The alarm sink that keeps every alarm in the journal. raise() only queues; a thread of its
// own writes the queue in transactions. While the database fails, monitoring goes on: one log
// line names the failure, up to `capacity` rows wait in memory (past that the oldest are
// dropped and counted), and one log line reports the recovery once the rows are written.
// Repeats of a repeating alarm update its episode's row (last_at, count) instead of adding one.
// The same thread writes the station's heartbeat ("running") at once and every heartbeatEvery,
// with the same retries, and "stopped" in its last attempt when it closes.
class JournalWriter : public AlarmSink, private WorkerThread {
  public:
    struct Options {
        std::string station;
        int keepDays = 90;  // rows older than this many days are pruned once a day; 0 keeps all
        // Pruning takes the rows of every station sharing the journal, and the samples they
        // share; otherwise only this station's rows.
        bool pruneAll = false;
        std::size_t capacity = 10000;
        std::size_t batch = 2000;
        std::chrono::milliseconds retry{1000};
        // Called on the writer's thread after a failed write, its connection closed: it may
        // put the database right (set a damaged file aside, so the next connection starts a
        // fresh one), and returns true when the next connection opens another database than
        // the one written so far. It may throw; its message is then the failure logged.
        std::function<bool(const std::exception& failure)> recover;
        // How long the close lets the last write run before it closes the connection, which
        // cancels a statement waiting on the database.
        std::chrono::milliseconds lastAttempt{2000};
        // How often the station's heartbeat row is written.
        std::chrono::milliseconds heartbeatEvery{30000};
        // The station's version, kept in its heartbeat row.
        std::string version;
        // Called on the writer's thread after each heartbeat written, with the rows of every
        // station but this one.
        // Neither callback may throw.
        std::function<void(std::vector<StationBeat> others)> onStations;
        // Called on the writer's thread when writing starts failing (with the reason logged)
        // and when it has recovered (failing false, no reason): once each way.
        std::function<void(bool failing, const std::string& reason)> onWriteHealth;
        // Called once on the writer's thread when it starts, with the IP places looked up in
        // the last ipPlaceDays days (none when the database cannot be read). Must not throw.
        std::function<void(std::vector<IpPlaceRow>)> onIpPlaces;
        int ipPlaceDays = 30;
        // Called on the writer's thread after each heartbeat written (after onStations), with
        // the writer's connection, for the periodic reads and claims of other subsystems (the
        // silences). It may throw JournalError: the writer's next write tells of a lasting
        // failure.
        std::function<void(JournalStore& store)> onBeat;
    };
    // connect opens a connection to the database; it is called on the writer thread, again
    // after each failure.
    using Connect = std::function<std::unique_ptr<JournalStore>()>;

    JournalWriter(Connect connect, Logger& logger, Options options);
    // Makes one last attempt, of at most options.lastAttempt, to write what is queued, then
    // stops the thread; what could not be written is counted in the log.
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void raise(const AlarmEvent& event) override;
    void conditionEnded(const std::string& kind) override;
    // An episode's row (AlarmEvent::episode) gets the recovery's time as its last_at.
    void episodeEnded(const AlarmEvent& recovery) override;
    // Queues one minute's sample for the same thread and the same retries as the alarms.
    void sample(SampleRow row);
    // Queues an address's place for the same thread; with the queue full, the place is let go
    // (the alarms waiting are worth more; the address is looked up again after a restart).
    void ipPlace(IpPlaceRow row);
    // Queues a webhook's outcome for the row of the alarm event `eventId` (AlarmEvent::id).
    // An outcome whose alarm is not in the journal (dropped, or long ago) is let go.
    void webhookResult(std::uint64_t eventId, std::string outcome);

    // Queues changes to the settings for the same thread and the same retries as the alarms;
    // each row gets this station.
    void settingChanges(std::vector<SettingChange> changes);

    // Waits until everything queued before the call is written; false on time-out.
    bool flush(std::chrono::milliseconds timeout);
    std::size_t queued() const;

  private:
    // An alarm's new row.
    struct NewAlarm {
        JournalRow row;
        std::uint64_t episode = 0;  // seq of the episode's first entry (0: not an episode)
        std::uint64_t eventId = 0;  // the alarm event the row belongs to
    };
    // Repeats added to an episode whose first row was queued earlier.
    struct EpisodeRepeat {
        std::uint64_t episode = 0;
        std::string lastAt;
        long long count = 0;  // the episode's alarms so far
    };
    // A webhook's outcome for the row of an alarm event.
    struct WebhookOutcome {
        std::uint64_t eventId = 0;
        std::string outcome;
    };
    struct Pending {
        std::uint64_t seq = 0;  // this entry's number
        std::variant<NewAlarm, EpisodeRepeat, SampleRow, WebhookOutcome, IpPlaceRow, SettingChange>
            entry;
    };

    void run();
    void push(Pending p);  // caller holds mutex_
    // caller holds mutex_
    bool mergeRepeat(std::uint64_t episode, const std::string& at, long long alarms);
    // Writes the entries, and the heartbeat when one is due, in one transaction; returns the
    // other stations' rows, read after the heartbeat (none without one).
    std::vector<StationBeat> writeBatch(std::deque<Pending>& batch,
                                        const std::optional<std::string>& beat);
    // Makes the heartbeat due when its time has come, or the stopping one once stop_ is set
    // (caller holds mutex_).
    void scheduleBeat();
    void pruneDaily();
    // Hands the places of the last days to options_.onIpPlaces (none when reading fails).
    void loadIpPlaces();
    // Runs options_.onBeat; its failure is left for the next write to find.
    void beatPass();
    void failed(const std::exception& e);
    void noteFailure(const std::string& reason);
    void noteSuccess();
    void setStore(std::unique_ptr<JournalStore> store);  // writer thread

    Connect connect_;
    Logger& logger_;
    const Options options_;
    const std::string runKey_;  // random, 128 bits: with an entry's seq, its rows' event key

    // Under mutex_.
    std::condition_variable written_;
    std::deque<Pending> queue_;
    struct OpenEpisode {
        std::uint64_t seq = 0;  // of its first entry
        long long alarms = 0;   // raised so far
    };
    std::map<std::string, OpenEpisode> openEpisodes_;     // by kind
    std::map<std::string, std::uint64_t> causeEpisodes_;  // AlarmEvent::episode → seq of its row
    std::uint64_t nextSeq_ = 1;
    std::uint64_t writtenSeq_ = 0;  // every entry up to this one is written or dropped
    std::uint64_t inFlightEnd_ = 0;
    long long dropped_ = 0;
    bool finished_ = false;  // the thread has stopped writing
    // The state of the heartbeat waiting to be written (one failed stays due); none between
    // beats.
    std::optional<std::string> beatDue_;
    std::chrono::steady_clock::time_point nextBeat_{};  // the first one is due at once
    bool stopBeatQueued_ = false;

    // Set by the writer thread only (under storeMutex_, which the close takes to close it).
    std::mutex storeMutex_;
    std::unique_ptr<JournalStore> store_;

    // Writer thread only.
    std::map<std::uint64_t, long long> episodeRows_;  // episode seq → row id
    std::map<std::uint64_t, long long> eventRows_;    // alarm event id → row id, the latest
    bool failing_ = false;
    std::string lastPruneDay_;
};

// The handler that keeps each webhook's outcome with its alarm in `journal`; empty without
// a journal.
std::function<void(std::uint64_t eventId, const std::string& outcome)> webhookOutcomesTo(
    JournalWriter* journal);

}  // namespace vantrell
