/*
 * Supplies the current time for the whole process and the calendar arithmetic around it. An atomic
 * pointer picks the clock that instance() returns; it starts at a built-in clock that reads the
 * system's local time, and setInstance swaps in another. Calendar times are turned into seconds
 * and back as if they were UTC, which keeps the arithmetic free of time-zone rules. They are
 * formatted and parsed as "yyyy-mm-dd hh:nn:ss".
 */
#include "core/base/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace vantrell {
namespace {

class SystemClock : public Clock {
  public:
    LocalDateTime now() const override {
        using namespace std::chrono;
        const auto tp = system_clock::now();
        const std::time_t tt = system_clock::to_time_t(tp);
        std::tm tm{};
        // localtime_r counts years from 1900 and months from 0, hence the offsets below.
        localtime_r(&tt, &tm);
        LocalDateTime t;
        t.year = tm.tm_year + 1900;
        t.month = tm.tm_mon + 1;
        t.day = tm.tm_mday;
        t.hour = tm.tm_hour;
        t.minute = tm.tm_min;
        t.second = tm.tm_sec;
        // The millisecond is the remainder of the epoch milliseconds: 1700000000123 gives 123.
        t.millisecond =
            static_cast<int>(duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000);
        return t;
    }
    std::int64_t steadyMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::int64_t unixMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

const SystemClock systemClock;
// Atomic so that a thread calling instance() never sees a half-written pointer. The installed
// clock is not owned and must outlive its installation.
std::atomic<const Clock*> current{&systemClock};

}  // namespace

std::int64_t Clock::unixMs() const {
    const LocalDateTime t = now();
    // Example: 1970-01-02 00:00:01.250 gives 86401 * 1000 + 250 = 86401250.
    return unixSecondsAsUtc(t) * 1000 + t.millisecond;
}

const Clock& Clock::instance() { return *current.load(); }

void Clock::setInstance(const Clock* clock) { current.store(clock ? clock : &systemClock); }

std::string formatDateTime(const LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::string formatDate(const LocalDateTime& t) { return formatDateTime(t).substr(0, 10); }

std::string formatMonth(const LocalDateTime& t) { return formatDateTime(t).substr(0, 7); }

std::int64_t unixSecondsAsUtc(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days days =
        year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
    return days.time_since_epoch().count() * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

LocalDateTime fromUnixSecondsAsUtc(std::int64_t seconds) {
    using namespace std::chrono;
    // Floor division, so negative seconds fall on the previous day. For example, -1 gives day -1
    // and rest 86399, which is 1969-12-31 23:59:59.
    const std::int64_t dayCount = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const year_month_day ymd{sys_days{days{dayCount}}};
    const std::int64_t rest = seconds - dayCount * 86400;
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60),
            0};
}

std::optional<LocalDateTime> parseDateTime(const std::string& text) {
    LocalDateTime t;
    char tail = 0;
    // A trailing character makes sscanf return 7, so only text that ends right after the seconds
    // is accepted.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour,
                    &t.minute, &t.second, &tail) != 6)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day ymd{year{t.year}, month{static_cast<unsigned>(t.month)},
                             day{static_cast<unsigned>(t.day)}};
    // ok() refuses impossible dates such as 2023-02-29.
    if (!ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 || t.minute < 0 ||
        t.second < 0)
        return std::nullopt;
    return t;
}

RunningClock::RunningClock(LocalDateTime start)
    : startSeconds_(unixSecondsAsUtc(start)), startSteadyMs_(systemClock.steadyMs()) {}

LocalDateTime RunningClock::now() const {
    // Example: started at 10:00:00 with 2500 ms elapsed, now() gives 10:00:02 with millisecond
    // 500.
    const std::int64_t elapsed = steadyMs() - startSteadyMs_;
    LocalDateTime t = fromUnixSecondsAsUtc(startSeconds_ + elapsed / 1000);
    t.millisecond = static_cast<int>(elapsed % 1000);
    return t;
}

std::int64_t RunningClock::steadyMs() const { return systemClock.steadyMs(); }

}  // namespace vantrell
