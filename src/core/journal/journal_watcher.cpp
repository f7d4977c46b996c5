/*
 * Reads the journal on a thread of its own. Callers queue filter changes, actions, history
 * requests and jobs under mutex_ and wake it. run() takes each batch, applies it through a lazily
 * opened connection, and publishes a snapshot when the filter, the change stamp or the day
 * changed. A failure drops the connection and reports the error to every waiting callback; actions
 * not yet taken are kept for the next attempt.
 */
#include "core/journal/journal_watcher.h"

#include <exception>
#include <iterator>
#include <stdexcept>

#include "core/base/clock.h"

namespace vantrell {

JournalWatcher::JournalWatcher(Connect connect, OnSnapshot onSnapshot,
                               std::chrono::milliseconds poll)
    : connect_(std::move(connect)), onSnapshot_(std::move(onSnapshot)), poll_(poll) {
    startThread([this] { run(); });
}

JournalWatcher::~JournalWatcher() { stopThread(); }

void JournalWatcher::setFilter(const JournalFilter& filter) {
    {
        std::lock_guard lock(mutex_);
        filter_ = filter;
        filterChanged_ = true;
    }
    wake_.notify_all();
}

void JournalWatcher::handle(std::vector<long long> ids, AlarmAction action, OnHandled onHandled) {
    // An empty list is dropped here, and its callback never runs.
    if (ids.empty()) return;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({std::move(ids), std::move(action), std::move(onHandled)});
    }
    wake_.notify_all();
}

void JournalWatcher::history(long long alarmId, OnHistory onHistory) {
    {
        std::lock_guard lock(mutex_);
        histories_.push_back({alarmId, std::move(onHistory)});
    }
    wake_.notify_all();
}

void JournalWatcher::submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Setting filterChanged_ makes the pass that runs the job reread the rows, even when the
        // change stamp stays the same.
        filterChanged_ = true;
    }
    wake_.notify_all();
}

void JournalWatcher::changes(OnChanges onChanges) {
    submit([onChanges = std::move(onChanges)](JournalStore* store, const std::string& error) {
        // A null store means the connection or an earlier step failed; the job passes the error on
        // and reads nothing.
        if (!store) return onChanges({}, error);
        std::vector<SettingChange> changes;
        std::string failure;
        try {
            changes = store->changes({});
        } catch (const std::exception& e) {
            failure = e.what();
        }
        onChanges(std::move(changes), failure);
    });
}

void JournalWatcher::handleAll(JournalStore& store, std::vector<Request>& requests,
                               const std::string& now) {
    while (!requests.empty()) {
        Request& r = requests.front();
        // Each action takes the thread's current time, replacing any time the caller set.
        r.action.at = now;
        long long changed = 0;
        std::string refused;
        try {
            changed = store.handle(r.ids, r.action);
        } catch (const std::invalid_argument& e) {
            refused = e.what();
        }
        if (r.onHandled) r.onHandled(changed, refused);
        requests.erase(requests.begin());
    }
}

void JournalWatcher::run() {
    std::unique_ptr<JournalStore> store;
    std::string lastStamp, lastDay;
    bool failed = false;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const JournalFilter filter = filter_;
        // A failed previous pass forces a reread, so a normal snapshot follows the error snapshot
        // once the connection is back.
        bool reread = filterChanged_ || failed;
        filterChanged_ = false;
        // The queues are moved out under the lock and worked on unlocked, so callers can queue
        // more while the store runs.
        auto requests = std::move(requests_);
        requests_.clear();
        auto histories = std::move(histories_);
        histories_.clear();
        auto jobs = std::move(jobs_);
        jobs_.clear();
        lock.unlock();
        try {
            if (!store) store = connect_();
            const std::string now = formatDateTime(Clock::instance().now());
            handleAll(*store, requests, now);
            while (!histories.empty()) {
                auto& h = histories.front();
                h.onHistory(h.alarmId, store->actions(h.alarmId, {}), {});
                histories.erase(histories.begin());
            }
            while (!jobs.empty()) {
                jobs.front()(store.get(), {});
                jobs.erase(jobs.begin());
            }
            const std::string stamp = store->changeStamp();
            const std::string today = now.substr(0, 10);
            // The day test refreshes the snapshot at midnight, when today and its unacknowledged
            // count change without any change to the table.
            if (reread || stamp != lastStamp || today != lastDay) {
                readNow(*store, filter);
                lastStamp = stamp;
                lastDay = today;
            }
            failed = false;
        } catch (const std::exception& e) {
            // A failed connection is opened afresh at the next poll.
            store.reset();
            failed = true;
            // Only the histories and jobs not yet erased get the error; those already answered
            // were removed from their lists.
            onSnapshot_(JournalSnapshot{{}, {}, 0, e.what()});
            for (auto& h : histories) h.onHistory(h.alarmId, {}, e.what());
            for (auto& job : jobs) job(nullptr, e.what());
        }
        lock.lock();
        // Actions not yet taken wait for the next attempt.
        requests_.insert(requests_.begin(), std::make_move_iterator(requests.begin()),
                         std::make_move_iterator(requests.end()));
        // The wait ends early on new work or a filter change; otherwise each poll_ the stamp is
        // checked again to catch other writers' changes.
        wake_.wait_for(lock, poll_, [this] {
            return stop_ || filterChanged_ || !requests_.empty() || !histories_.empty() ||
                   !jobs_.empty();
        });
    }
}

void JournalWatcher::readNow(JournalStore& store, const JournalFilter& filter) {
    JournalSnapshot snap;
    // The unacknowledged count is for the current date, whatever range the filter selects.
    snap.today = formatDate(Clock::instance().now());
    snap.rows = store.rows(filter);
    snap.unacknowledgedToday = store.unacknowledgedOn(snap.today);
    onSnapshot_(std::move(snap));
}

}  // namespace vantrell
