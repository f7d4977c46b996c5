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
    // Acknowledges the rows as `by` at the current time, then reads again.
    void acknowledge(std::vector<long long> ids, std::string by);

  private:
    void run();
    void readNow(JournalStore& store, const JournalFilter& filter);

    Connect connect_;
    OnSnapshot onSnapshot_;
    const std::chrono::milliseconds poll_;

    // Under mutex_.
    JournalFilter filter_;
    bool filterChanged_ = true;
    std::vector<std::pair<std::vector<long long>, std::string>> acks_;
};

}  // namespace vantrell
