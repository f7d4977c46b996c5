#include "core/journal/journal_watcher.h"

#include <exception>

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

void JournalWatcher::acknowledge(std::vector<long long> ids, std::string by) {
    if (ids.empty()) return;
    {
        std::lock_guard lock(mutex_);
        acks_.emplace_back(std::move(ids), std::move(by));
    }
    wake_.notify_all();
}

void JournalWatcher::run() {
    std::unique_ptr<JournalStore> store;
    std::string lastStamp, lastDay;
    bool failed = false;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const JournalFilter filter = filter_;
        bool reread = filterChanged_ || failed;
        filterChanged_ = false;
        auto acks = std::move(acks_);
        acks_.clear();
        lock.unlock();
        try {
            if (!store) store = connect_();
            const std::string now = formatDateTime(Clock::instance().now());
            while (!acks.empty()) {
                store->acknowledge(acks.front().first, now, acks.front().second);
                acks.erase(acks.begin());
            }
            const std::string stamp = store->changeStamp();
            const std::string today = now.substr(0, 10);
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
            onSnapshot_(JournalSnapshot{{}, {}, 0, e.what()});
        }
        lock.lock();
        // Acknowledgments not yet made wait for the next attempt.
        acks_.insert(acks_.begin(), acks.begin(), acks.end());
        wake_.wait_for(lock, poll_, [this] { return stop_ || filterChanged_ || !acks_.empty(); });
    }
}

void JournalWatcher::readNow(JournalStore& store, const JournalFilter& filter) {
    JournalSnapshot snap;
    snap.today = formatDate(Clock::instance().now());
    snap.rows = store.rows(filter);
    snap.unacknowledgedToday = store.unacknowledgedOn(snap.today);
    onSnapshot_(std::move(snap));
}

}  // namespace vantrell
