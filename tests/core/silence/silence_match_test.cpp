/*
 * Table tests for matching silences against alarms. silenceWindowAt finds the window of a weekly
 * or one-off silence row that covers a local time. silenceMatches compares a row's kind, customer
 * and ip with an alarm. silencingId combines both over a list of rows and returns a row id or 0.
 * silenceWindowEndedBy reports the latest window that closed between two times. Each table feeds a
 * gtest value-parameterized suite; cases are named by their what text and printed by it when they
 * fail.
 */
#include "core/silence/silence_match.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/silence_rows.h"

namespace vantrell::testing {
namespace {

// Builds a weekly row from weekday digits and from/to clock times, with id 7. The dated cases show
// the digits: 1 is Monday, 5 Friday, 6 Saturday, 7 Sunday. A string such as "2345" lists several
// days.
SilenceRow weekly(std::string days, std::string from, std::string to) {
    SilenceRow s = weeklySilence(std::move(days), std::move(from), std::move(to));
    s.id = 7;
    return s;
}

// Builds a one-off row between two full date-times, with id 8, so silencingId is expected to
// return 8 or 0.
SilenceRow oneOff(std::string starts, std::string ends) {
    SilenceRow s = oneOffSilence(std::move(starts), std::move(ends));
    s.id = 8;
    return s;
}

// Returns a copy with endedAt set. In the tables this cuts the window short, so the window then
// ends at endedAt instead of its planned end.
SilenceRow endedAt(SilenceRow s, std::string at) {
    s.endedAt = std::move(at);
    return s;
}

// Dereferences the parse result without checking it, so every time text in the tables must parse.
LocalDateTime at(const std::string& text) { return *parseDateTime(text); }

// 2026-12-11 is a Friday, 2026-12-12 a Saturday, 2026-12-14 a Monday.
struct WindowCase {
    const char* what;
    SilenceRow silence;
    const char* at;
    // The expected covering window, or nullopt when the time lies in no window of the row.
    std::optional<SilenceWindow> window;
};

// gtest finds this overload by argument lookup and prints a failing case by its description
// instead of its raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.what; }

class SilenceWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SilenceWindows, CoverTheTimesOfTheirWindowOnly) {
    const auto& c = GetParam();
    // Comparing the whole window checks its start as well as its end. A crossing-midnight case
    // therefore also proves the window was anchored to the right weekday.
    EXPECT_EQ(silenceWindowAt(c.silence, at(c.at)), c.window);
}

// Windows are start and end texts. kFridayNight starts Friday 11 December at 22:00 and ends at
// 02:00 the next day.
const SilenceWindow kFridayNight{"2026-12-11 22:00:00", "2026-12-12 02:00:00"};
const SilenceWindow kNoon{"2026-12-14 12:00:00", "2026-12-14 13:30:00"};
const SilenceWindow kOneOff{"2026-12-14 09:00:00", "2026-12-14 09:30:00"};

// Windows are half-open: Monday 12:00–13:30 covers 12:00:00 and 12:45:00 but not 11:59:59 or
// 13:30:00. A to before from ends on the next day, and a to equal to from spans 24 hours. A window
// belongs only to its start day, so Saturday 01:00 falls in Friday's window but not in a Saturday
// row's window.
INSTANTIATE_TEST_SUITE_P(
    Table, SilenceWindows,
    ::testing::Values(
        WindowCase{"weekly inside on its day", weekly("1", "12:00", "13:30"), "2026-12-14 12:45:00",
                   kNoon},
        WindowCase{"weekly at its start", weekly("1", "12:00", "13:30"), "2026-12-14 12:00:00",
                   kNoon},
        WindowCase{"weekly at its end is outside", weekly("1", "12:00", "13:30"),
                   "2026-12-14 13:30:00", std::nullopt},
        WindowCase{"weekly a second before it starts", weekly("1", "12:00", "13:30"),
                   "2026-12-14 11:59:59", std::nullopt},
        WindowCase{"weekly on another weekday", weekly("2345", "12:00", "13:30"),
                   "2026-12-14 12:45:00", std::nullopt},
        WindowCase{"crossing midnight covers the next morning", weekly("5", "22:00", "02:00"),
                   "2026-12-12 01:00:00", kFridayNight},
        WindowCase{"crossing midnight covers its own evening", weekly("5", "22:00", "02:00"),
                   "2026-12-11 23:59:59", kFridayNight},
        WindowCase{"crossing midnight ends at its end", weekly("5", "22:00", "02:00"),
                   "2026-12-12 02:00:00", std::nullopt},
        WindowCase{"crossing midnight not from the day before", weekly("6", "22:00", "02:00"),
                   "2026-12-12 01:00:00", std::nullopt},
        WindowCase{"saturday night into sunday", weekly("6", "22:00", "02:00"),
                   "2026-12-13 00:30:00",
                   SilenceWindow{"2026-12-12 22:00:00", "2026-12-13 02:00:00"}},
        WindowCase{"sunday night into monday", weekly("7", "23:00", "01:00"), "2026-12-14 00:10:00",
                   SilenceWindow{"2026-12-13 23:00:00", "2026-12-14 01:00:00"}},
        WindowCase{"the same from and to is a whole day", weekly("1", "08:00", "08:00"),
                   "2026-12-15 07:59:00",
                   SilenceWindow{"2026-12-14 08:00:00", "2026-12-15 08:00:00"}},
        WindowCase{"weekly ended early covers nothing after",
                   endedAt(weekly("5", "22:00", "02:00"), "2026-12-12 00:30:00"),
                   "2026-12-12 01:00:00", std::nullopt},
        WindowCase{"weekly ended early covers what came before",
                   endedAt(weekly("5", "22:00", "02:00"), "2026-12-12 00:30:00"),
                   "2026-12-12 00:10:00",
                   SilenceWindow{"2026-12-11 22:00:00", "2026-12-12 00:30:00"}},
        WindowCase{"one-off inside", oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00"),
                   "2026-12-14 09:10:00", kOneOff},
        WindowCase{"one-off at its end is outside",
                   oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00"), "2026-12-14 09:30:00",
                   std::nullopt},
        WindowCase{"one-off before it starts", oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00"),
                   "2026-12-14 08:59:59", std::nullopt},
        WindowCase{"one-off across midnight", oneOff("2026-12-31 23:00:00", "2027-01-01 01:00:00"),
                   "2027-01-01 00:30:00",
                   SilenceWindow{"2026-12-31 23:00:00", "2027-01-01 01:00:00"}},
        WindowCase{
            "one-off ended early",
            endedAt(oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00"), "2026-12-14 09:05:00"),
            "2026-12-14 09:10:00", std::nullopt}),
    NameByWhat());

// One filter for the row: kind, customer and ip, each empty for any value, plus whether the fixed
// alarm should match it.
struct MatchCase {
    const char* what;
    const char* kind;
    const char* customer;
    const char* ip;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.what; }

class SilenceMatchers : public ::testing::TestWithParam<MatchCase> {};

// The alarm: a transfer of customer 张三 (number 80012) from 10.1.2.3.
TEST_P(SilenceMatchers, MatchByKindCustomerAndIpEachEmptyForAll) {
    const auto& c = GetParam();
    // The row's window runs 09:00–10:00, so the same filter is checked once inside the window
    // (09:30) and once after it (10:30).
    SilenceRow s = oneOff("2026-12-14 09:00:00", "2026-12-14 10:00:00");
    s.kind = c.kind;
    s.customer = c.customer;
    s.ip = c.ip;
    AlarmEvent alarm;
    alarm.kind = "churujin";
    alarm.customer = "张三";
    alarm.customerNumber = "80012";
    alarm.ip = "10.1.2.3";
    // silenceMatches looks only at the filter, not at any time.
    EXPECT_EQ(silenceMatches(s, alarm), c.matches);
    // silencingId returns the id of a matching row whose window covers the time, else 0. At 10:30
    // it is 0 whatever the filter.
    EXPECT_EQ(silencingId({s}, alarm, at("2026-12-14 09:30:00")), c.matches ? s.id : 0);
    EXPECT_EQ(silencingId({s}, alarm, at("2026-12-14 10:30:00")), 0);
}

// Every nonempty field must match. The customer field matches either the alarm's name or its
// number. One mismatching field fails the row even when another field matches.
INSTANTIATE_TEST_SUITE_P(
    Table, SilenceMatchers,
    ::testing::Values(MatchCase{"all empty matches every alarm", "", "", "", true},
                      MatchCase{"its kind", "churujin", "", "", true},
                      MatchCase{"another kind", "chicang", "", "", false},
                      MatchCase{"the customer by name", "", "张三", "", true},
                      MatchCase{"the customer by number", "", "80012", "", true},
                      MatchCase{"another customer", "", "李四", "", false},
                      MatchCase{"its ip", "", "", "10.1.2.3", true},
                      MatchCase{"another ip", "", "", "10.1.2.4", false},
                      MatchCase{"kind and customer both match", "churujin", "张三", "", true},
                      MatchCase{"kind matches but customer not", "churujin", "李四", "", false}),
    NameByWhat());

// since and at bound the interval searched; window is the latest window whose end falls in it, or
// nullopt.
struct EndedCase {
    const char* what;
    SilenceRow silence;
    const char* since;
    const char* at;
    std::optional<SilenceWindow> window;
};

void PrintTo(const EndedCase& c, std::ostream* os) { *os << c.what; }

class EndedWindows : public ::testing::TestWithParam<EndedCase> {};

TEST_P(EndedWindows, FindTheLatestWindowThatEndedMeanwhile) {
    const auto& c = GetParam();
    // The cases show the interval is open at since and closed at at. An end at 02:00:00 counts
    // when at is 02:00:00, but not when since is 02:00:00. An end later than at gives nothing.
    EXPECT_EQ(silenceWindowEndedBy(c.silence, at(c.since), at(c.at)), c.window);
}

// An early end replaces the window's end, so 09:00 ended at 09:05 reports 09:00–09:05. A row ended
// before its start has no window at all.
INSTANTIATE_TEST_SUITE_P(
    Table, EndedWindows,
    ::testing::Values(EndedCase{"weekly window ended after midnight", weekly("5", "22:00", "02:00"),
                                "2026-12-12 01:59:00", "2026-12-12 02:00:00", kFridayNight},
                      EndedCase{"weekly window still running", weekly("5", "22:00", "02:00"),
                                "2026-12-12 01:00:00", "2026-12-12 01:59:59", std::nullopt},
                      EndedCase{"weekly window ended before since", weekly("5", "22:00", "02:00"),
                                "2026-12-12 02:00:00", "2026-12-12 09:00:00", std::nullopt},
                      EndedCase{"one-off ended by its window",
                                oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00"),
                                "2026-12-14 09:00:00", "2026-12-14 09:31:00", kOneOff},
                      EndedCase{"one-off ended early",
                                endedAt(oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00"),
                                        "2026-12-14 09:05:00"),
                                "2026-12-14 09:00:00", "2026-12-14 09:06:00",
                                SilenceWindow{"2026-12-14 09:00:00", "2026-12-14 09:05:00"}},
                      EndedCase{"one-off ended before it started",
                                endedAt(oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00"),
                                        "2026-12-14 08:00:00"),
                                "2026-12-14 07:00:00", "2026-12-14 10:00:00", std::nullopt}),
    NameByWhat());

}  // namespace
}  // namespace vantrell::testing
