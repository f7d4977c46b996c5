/*
 * Stores texts under a mutex so doubles may be fed from any thread, and mirrors each one, prefixed
 * by the tag, into the journal when there is one.
 */
#include "support/recorded.h"

#include <chrono>
#include <thread>

namespace vantrell::testing {

void Recorded::add(const std::string& text) {
    std::lock_guard lock(mutex_);
    texts_.push_back(text);
    if (journal_) journal_->events.push_back(tag_ + text);
}

std::vector<std::string> Recorded::all() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

void Recorded::clear() {
    std::lock_guard lock(mutex_);
    // Leaves the journal untouched; only this double's own list empties.
    texts_.clear();
}

bool Recorded::waitFor(const std::string& prefix) const {
    // Polls a fresh copy every 10 ms, 1000 times, so the lock is never held while sleeping.
    for (int i = 0; i < 1000; ++i) {
        for (const auto& t : all())
            if (t.starts_with(prefix)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace vantrell::testing
