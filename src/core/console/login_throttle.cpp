/*
 * Counts failed sign-ins per user name and per address, in two maps under one mutex. failed()
 * notes each failure in both maps. locked() checks both maps and forgets records that have
 * expired. succeeded() clears only the name's record.
 */
#include "core/console/login_throttle.h"

namespace vantrell {

bool LoginThrottle::lockedIn(Failures& records, const std::string& key, std::int64_t nowMs) const {
    const auto it = records.find(key);
    if (it == records.end()) return false;
    Record& r = it->second;
    if (nowMs < r.lockedUntil) return true;
    // A name or address whose failures are all older than lockMs is forgotten.
    if (r.failures.empty() || nowMs - r.failures.back() >= lockMs_) records.erase(it);
    return false;
}

void LoginThrottle::sweep(Failures& records, std::int64_t nowMs) const {
    // Sign-ins with made-up names must not grow the table without end.
    constexpr std::size_t kSweepAbove = 4096;
    // The sweep scans the whole map, so it runs only once more than 4096 keys are held.
    if (records.size() <= kSweepAbove) return;
    std::erase_if(records, [&](const auto& entry) {
        const Record& r = entry.second;
        return nowMs >= r.lockedUntil &&
               (r.failures.empty() || nowMs - r.failures.back() >= lockMs_);
    });
}

void LoginThrottle::note(Failures& records, const std::string& key, std::int64_t nowMs) const {
    sweep(records, nowMs);
    Record& r = records[key];
    while (!r.failures.empty() && nowMs - r.failures.front() >= lockMs_) r.failures.pop_front();
    r.failures.push_back(nowMs);
    if (r.failures.size() < maxFailures_) return;
    r.lockedUntil = nowMs + lockMs_;
    // Reaching maxFailures locks the key until nowMs + lockMs and empties the deque, so counting
    // starts again from zero after the lock.
    r.failures.clear();
}

bool LoginThrottle::locked(const std::string& user, const std::string& address,
                           std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // Both maps are always checked, so expired records in each are forgotten; a short-circuiting
    // || over the two calls would skip the address map.
    const bool userLocked = lockedIn(byUser_, user, nowMs);
    return lockedIn(byAddress_, address, nowMs) || userLocked;
}

void LoginThrottle::failed(const std::string& user, const std::string& address,
                           std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    note(byUser_, user, nowMs);
    note(byAddress_, address, nowMs);
}

void LoginThrottle::succeeded(const std::string& user) {
    std::lock_guard lock(mutex_);
    byUser_.erase(user);
}

}  // namespace vantrell
