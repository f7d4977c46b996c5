/*
 * Keeps the simulator's time as the process clock shifted by an offset in seconds, or pinned to a
 * frozen instant. One mutex guards the frozen flag, the instant and the offset. now() returns
 * whichever applies, step() moves the instant or the offset, and unfreeze() turns the frozen
 * instant into an offset so time carries on from it. Free helpers do the second arithmetic and
 * parse date texts.
 */
#include "sim_clock.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace vantrell::sim {

// Treats the fields as UTC so that gmtime_r gives the same calendar fields back, which makes this
// plain calendar arithmetic across month and year ends. Milliseconds are carried over unchanged.
LocalDateTime addSeconds(const LocalDateTime& t, std::int64_t seconds) {
    const std::time_t s = static_cast<std::time_t>(unixSecondsAsUtc(t) + seconds);
    std::tm tm{};
    gmtime_r(&s, &tm);
    LocalDateTime r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    r.millisecond = t.millisecond;
    return r;
}

LocalDateTime parseDateTime(const std::string& text) {
    LocalDateTime t;
    char tail = 0;
    // %c catches any character after the seconds, so trailing text gives 7 and is rejected. Only a
    // bare date (3) or a full date and time (6) passes.
    const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day,
                              &t.hour, &t.minute, &t.second, &tail);
    if (!(n == 3 || n == 6) || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 ||
        t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59) {
        throw std::invalid_argument("not a date and time: " + text);
    }
    // A bare date means midnight.
    if (n == 3) t.hour = t.minute = t.second = 0;
    return t;
}

LocalDateTime SimClock::now() const {
    std::lock_guard lock(mutex_);
    // While frozen, the process clock is not read at all.
    if (frozen_) return frozenAt_;
    return addSeconds(Clock::instance().now(), offset_);
}

bool SimClock::frozen() const {
    std::lock_guard lock(mutex_);
    return frozen_;
}

void SimClock::freeze() { freezeAt(now()); }

void SimClock::freezeAt(const LocalDateTime& t) {
    std::lock_guard lock(mutex_);
    frozenAt_ = t;
    frozen_ = true;
}

void SimClock::unfreeze() {
    std::lock_guard lock(mutex_);
    if (!frozen_) return;
    // Time goes on from the frozen instant.
    offset_ = unixSecondsAsUtc(frozenAt_) - unixSecondsAsUtc(Clock::instance().now());
    frozen_ = false;
}

void SimClock::step(std::int64_t seconds) {
    std::lock_guard lock(mutex_);
    // Stepping while frozen moves the pinned instant, so the world stays still at the new time.
    if (frozen_) {
        frozenAt_ = addSeconds(frozenAt_, seconds);
    } else {
        offset_ += seconds;
    }
}

}  // namespace vantrell::sim
