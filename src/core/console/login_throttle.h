#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vantrell {

// Locks sign-ins out after repeated failures: maxFailures failed sign-ins within lockMs, for one
// user name (from any address) or from one address (for any name), lock that name or address
// for lockMs from the last of them; the count starts again after the lock. A success forgets the
// name's failures, not the address's. Safe from any thread; times are steady milliseconds.
class LoginThrottle {
  public:
    static constexpr std::size_t kDefaultFailures = 5;
    static constexpr std::int64_t kDefaultLockMs = 15LL * 60 * 1000;

    explicit LoginThrottle(std::size_t maxFailures = kDefaultFailures,
                           std::int64_t lockMs = kDefaultLockMs)
        : maxFailures_(maxFailures), lockMs_(lockMs) {}

    bool locked(const std::string& user, const std::string& address, std::int64_t nowMs);
    void failed(const std::string& user, const std::string& address, std::int64_t nowMs);
    void succeeded(const std::string& user);

  private:
    struct Record {
        std::deque<std::int64_t> failures;  // the latest ones, within lockMs
        std::int64_t lockedUntil = 0;
    };
    using Failures = std::unordered_map<std::string, Record>;
    bool lockedIn(Failures& failures, const std::string& key, std::int64_t nowMs) const;
    void note(Failures& failures, const std::string& key, std::int64_t nowMs) const;
    // Forgets the names and addresses neither locked nor failing lately, once many are kept.
    void sweep(Failures& failures, std::int64_t nowMs) const;

    const std::size_t maxFailures_;
    const std::int64_t lockMs_;
    std::mutex mutex_;
    Failures byUser_;
    Failures byAddress_;
};

}  // namespace vantrell
