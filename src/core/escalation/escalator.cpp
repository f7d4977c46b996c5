/*
 * Runs the escalation ladder on a worker thread. The constructor starts run(), which does one
 * pass, records which checkNow request that pass served, then sleeps for `every` or until a new
 * request or a stop. checkNow raises asked_ and waits on passed_ until passes_ reaches its number.
 * The thread opens the connection in store_ only when it needs one and drops it after any failure,
 * so the next pass reconnects. The destructor closes store_ under storeMutex_ to cut short a
 * statement in progress. failing_ limits logging to the first failure and the first recovery.
 */
#include "core/escalation/escalator.h"

#include <exception>
#include <utility>

#include "core/base/logger.h"
#include "core/journal/journal_store.h"

namespace vantrell {

Escalator::Escalator(Connect connect, EscalationLadder ladder, Logger& logger,
                     std::chrono::milliseconds every)
    : connect_(std::move(connect)), ladder_(std::move(ladder)), logger_(logger), every_(every) {
    // The thread starts in the body, so every member is constructed before run() can touch it.
    startThread([this] { run(); });
}

Escalator::~Escalator() {
    // The stop is requested before the close, so the exception the close raises in passOnce is
    // taken as shutdown and not logged as a failure.
    requestStop();
    {
        // storeMutex_ keeps the close from racing passOnce while it installs or resets store_.
        std::lock_guard lock(storeMutex_);
        if (store_) store_->close();
    }
    joinThread();
}

bool Escalator::checkNow(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // ask numbers this request; run copies asked_ before a pass and stores that copy in passes_
    // after it, so passes_ >= ask means a pass began after this call. Example: a pass began with
    // asked_ 3 and this call makes it 5; that pass sets passes_ to 3, which does not satisfy this
    // wait; the sleep predicate sees 5 != 3, and the next pass sets passes_ to 5.
    const std::uint64_t ask = ++asked_;
    wake_.notify_all();
    return passed_.wait_for(lock, timeout, [&] { return passes_ >= ask || stop_; }) && !stop_;
}

void Escalator::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const std::uint64_t asked = asked_;
        // The lock is released during the pass so checkNow can register new requests meanwhile.
        lock.unlock();
        passOnce();
        lock.lock();
        passes_ = asked;
        passed_.notify_all();
        wake_.wait_for(lock, every_, [&] { return stop_ || asked_ != passes_; });
    }
    // Wakes any checkNow still waiting, so it returns false on stop instead of waiting out its
    // timeout.
    passed_.notify_all();
}

bool Escalator::stopping() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

void Escalator::passOnce() {
    try {
        if (!store_) {
            // The connect runs outside storeMutex_, so a slow connect does not hold up the
            // destructor; only the assignment is locked.
            auto store = connect_();
            std::lock_guard lock(storeMutex_);
            store_ = std::move(store);
        }
        // If a stop came during the connect, the destructor may already have tried its close, so
        // the ladder does not run on the fresh store.
        if (stopping()) return;
        ladder_.pass(*store_);
        if (failing_) logger_.log("报警升级已恢复");
        failing_ = false;
    } catch (const std::exception& e) {
        if (stopping()) return;  // the close ended the statement
        if (!failing_) logger_.log(std::string("报警升级失败:") + e.what());
        failing_ = true;
        std::lock_guard lock(storeMutex_);
        // Dropping the store makes the next pass connect again.
        store_.reset();
    }
}

}  // namespace vantrell
