#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vantrell {

// A local calendar date and time, as the user's wall clock shows it.
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// "yyyy-mm-dd hh:nn:ss"
std::string formatDateTime(const LocalDateTime& t);
// "yyyy-mm-dd"
std::string formatDate(const LocalDateTime& t);
// "yyyy-mm"
std::string formatMonth(const LocalDateTime& t);
// Seconds from 1970-01-01 00:00:00 to t, taking t as if it were UTC.
std::int64_t unixSecondsAsUtc(const LocalDateTime& t);
// The inverse: the calendar time `seconds` after 1970-01-01 00:00:00.
LocalDateTime fromUnixSecondsAsUtc(std::int64_t seconds);
// "yyyy-mm-dd hh:nn:ss" → the time; none when malformed.
std::optional<LocalDateTime> parseDateTime(const std::string& text);

// The source of "now". Tests replace it to stand at midnight or a month's end.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // Monotonic milliseconds, for pauses and refresh rules.
    virtual std::int64_t steadyMs() const = 0;
    // Milliseconds since 1970-01-01 00:00 UTC, for stamps that another party checks against its
    // own clock (a robot's signature). The system clock reads the real time; a clock that only
    // stands on a calendar time gives now() taken as UTC.
    virtual std::int64_t unixMs() const;

    static const Clock& instance();
    // Installs a clock for the whole process; nullptr restores the system clock.
    static void setInstance(const Clock* clock);
};

// A clock that starts at a given local time and runs on with the system's steady clock: a
// monitor under test that must stand on another day or hour than the machine's.
class RunningClock : public Clock {
  public:
    explicit RunningClock(LocalDateTime start);
    LocalDateTime now() const override;
    std::int64_t steadyMs() const override;

  private:
    const std::int64_t startSeconds_;
    const std::int64_t startSteadyMs_;
};

// A clock that stands still until moved; for tests. Moving it is safe while other threads
// (a journal writer, a worker) read it.
class FixedClock : public Clock {
  public:
    explicit FixedClock(LocalDateTime t) : t_(t) {}
    LocalDateTime now() const override {
        std::lock_guard lock(mutex_);
        return t_;
    }
    std::int64_t steadyMs() const override { return steady_; }
    void set(LocalDateTime t) {
        std::lock_guard lock(mutex_);
        t_ = t;
    }
    void advanceMs(std::int64_t ms) { steady_ += ms; }

  private:
    mutable std::mutex mutex_;
    LocalDateTime t_;
    std::atomic<std::int64_t> steady_ = 0;
};

}  // namespace vantrell
