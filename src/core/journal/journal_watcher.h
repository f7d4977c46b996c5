#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/worker_thread.h"
#include "core/journal/journal_store.h"

namespace vantrell {

// What a reader of the journal sees: the rows of its filter and today's unacknowledged count.
struct JournalSnapshot {
    std::vector<JournalRow> rows;
    std::string today;  // "yyyy-mm-dd" the count is for
    long long unacknowledgedToday = 0;
    std::string error;  // set when the database failed; rows and count are then empty
};

// Keeps a reader's view of the journal current from a thread of its own, with a connection of
// its own: it polls the journal's change stamp every `poll` and reads again when it moved (rows
// or acknowledgments from other monitors), when the filter changes or the day turns. Its
// caller never waits on the database. onSnapshot runs on the watcher's thread.
class JournalWatcher : private WorkerThread {
  public:
    using Connect = std::function<std::unique_ptr<JournalStore>()>;
    using OnSnapshot = std::function<void(JournalSnapshot)>;

    JournalWatcher(Connect connect, OnSnapshot onSnapshot,
                   std::chrono::milliseconds poll = std::chrono::milliseconds(1000));
    ~JournalWatcher();
    JournalWatcher(const JournalWatcher&) = delete;
    JournalWatcher& operator=(const JournalWatcher&) = delete;

    // Reads again with this filter.
    void setFilter(const JournalFilter& filter);
    // Called on the watcher's thread with how many rows an action changed, or with the
    // database's (or the action's) error.
    using OnHandled = std::function<void(long long changed, const std::string& error)>;
    // Takes the action (JournalStore::handle) on the rows at the current time, then reads
    // again. While the database fails, the action waits for the next attempt; one the journal
    // refuses (checkAlarmAction) is dropped and told to onHandled.
    void handle(std::vector<long long> ids, AlarmAction action, OnHandled onHandled = {});
    // Called on the watcher's thread with an alarm's actions, or the database's error.
    using OnHistory =
        std::function<void(long long alarmId, std::vector<AlarmAction>, const std::string& error)>;
    // Reads the actions on the alarm.
    void history(long long alarmId, OnHistory onHistory);
    // Runs the job on the watcher's thread with its connection (the silences), then reads
    // again; with the database's error instead (no store) when it fails. Not retried.
    using Job = std::function<void(JournalStore* store, const std::string& error)>;
    void submit(Job job);
    // Called on the watcher's thread with the changes to the settings, or the database's error.
    using OnChanges = std::function<void(std::vector<SettingChange>, const std::string& error)>;
    // Reads the changes to the settings, newest first.
    void changes(OnChanges onChanges);

  private:
    void run();
    void readNow(JournalStore& store, const JournalFilter& filter);
    struct Request {
        std::vector<long long> ids;
        AlarmAction action;
        OnHandled onHandled;
    };
    struct HistoryRequest {
        long long alarmId = 0;
        OnHistory onHistory;
    };
    // Takes the queued actions, the first first; those done leave the list.
    static void handleAll(JournalStore& store, std::vector<Request>& requests,
                          const std::string& now);

    Connect connect_;
    OnSnapshot onSnapshot_;
    const std::chrono::milliseconds poll_;

    // Under mutex_.
    JournalFilter filter_;
    bool filterChanged_ = true;
    std::vector<Request> requests_;
    std::vector<HistoryRequest> histories_;
    std::vector<Job> jobs_;
};

}  // namespace vantrell
