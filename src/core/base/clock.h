#pragma once

#include <cstdint>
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

// The source of "now". Tests replace it to stand at midnight or a month's end.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // Monotonic milliseconds, for pauses and refresh rules.
    virtual std::int64_t steadyMs() const = 0;

    static const Clock& instance();
    // Installs a clock for the whole process; nullptr restores the system clock.
    static void setInstance(const Clock* clock);
};

// A clock that stands still until moved; for tests.
class FixedClock : public Clock {
  public:
    explicit FixedClock(LocalDateTime t) : t_(t) {}
    LocalDateTime now() const override { return t_; }
    std::int64_t steadyMs() const override { return steady_; }
    void set(LocalDateTime t) { t_ = t; }
    void advanceMs(std::int64_t ms) { steady_ += ms; }

  private:
    LocalDateTime t_;
    std::int64_t steady_ = 0;
};

}  // namespace vantrell
