/*
 * Checks DayChart, which holds one day's samples on an axis of seconds from midnight: append takes
 * only strictly later minutes of that day, line() gives each figure's known points, the alarm
 * lines follow high and low by the alarm distance, alarms of other days are left off, and sampleAt
 * looks up samples by time.
 */
#include "core/charts/day_chart.h"

#include <gtest/gtest.h>

namespace vantrell::testing {
namespace {

SampleRow sample(const char* at, std::optional<double> price, std::optional<double> high,
                 std::optional<double> low) {
    SampleRow r;
    r.at = at;
    r.price = price;
    r.high = high;
    r.low = low;
    return r;
}

JournalRow alarm(const char* at, const char* text) {
    JournalRow r;
    r.at = at;
    r.text = text;
    return r;
}

TEST(DayChart, LinesLeaveOutUnknownFiguresAndAlarmLevelsFollowHighAndLow) {
    // With an alarm distance of 5, the high alarm line is high - 5 (3910 gives 3905) and the low
    // one low + 5 (3870 gives 3875).
    DayChart chart("2024-03-01", 5);
    // A sample with funds but no price: it shows on the funds line and is left off the price and
    // alarm lines.
    auto funds = sample("2024-03-01 09:01:00", std::nullopt, std::nullopt, std::nullopt);
    funds.funds = 500000;
    // The day before and a repeated minute are left out.
    for (const auto& s : {sample("2024-02-29 23:59:00", 3800, 3810, 3790),
                          sample("2024-03-01 09:00:00", 3895, 3910, 3870), funds,
                          sample("2024-03-01 09:00:00", 3000, 3910, 3870),
                          sample("2024-03-01 09:02:00", 3905, 3910, 3870)})
        chart.append(s);
    // Alarms come back in time order although the 08:30 one is given last; the one of 2024-02-29
    // is dropped.
    chart.setAlarms({alarm("2024-03-01 09:02:00", "接近最高价"),
                     alarm("2024-02-29 23:59:00", "前一天"),
                     alarm("2024-03-01 08:30:00", "开盘前")});

    EXPECT_EQ(chart.line(ChartLine::Price),
              (std::vector<ChartPoint>{{32400, 3895}, {32520, 3905}}));
    EXPECT_EQ(chart.line(ChartLine::HighAlarm),
              (std::vector<ChartPoint>{{32400, 3905}, {32520, 3905}}));
    EXPECT_EQ(chart.line(ChartLine::LowAlarm).front(), (ChartPoint{32400, 3875}));
    EXPECT_EQ(chart.line(ChartLine::Funds), (std::vector<ChartPoint>{{32460, 500000}}));
    EXPECT_TRUE(chart.line(ChartLine::Online).empty());

    ASSERT_EQ(chart.alarms().size(), 2u);  // the other day's alarm is not on this axis
    EXPECT_EQ(chart.alarms()[0].text, "开盘前");
    EXPECT_EQ(chart.alarms()[1].x, 32520);

    // sampleAt gives the latest sample at or before the second: 32399 is before the first, 32459
    // is still the 09:00 sample and 86399 gives the last one.
    EXPECT_EQ(chart.sampleAt(32400 - 1), std::nullopt);
    EXPECT_EQ(chart.sampleAt(32459)->at, "2024-03-01 09:00:00");
    EXPECT_EQ(chart.sampleAt(86399)->at, "2024-03-01 09:02:00");
    // Three samples are taken: 09:00, the 09:01 funds sample and 09:02; the day before and the
    // repeated 09:00 are refused.
    EXPECT_EQ(chart.size(), 3u);
    EXPECT_EQ(chart.sampleAt(32460)->funds, 500000);
}

TEST(DayChart, AppendTakesOnlyLaterSamplesOfTheDay) {
    // No alarm distance, so no alarm lines.
    DayChart chart("2024-03-01", std::nullopt);
    struct Case {
        const char* name;
        const char* at;
        bool taken;
    };
    const Case cases[] = {
        {"first", "2024-03-01 09:00:00", true},
        {"same minute again", "2024-03-01 09:00:00", false},
        {"next minute", "2024-03-01 09:01:00", true},
        {"earlier", "2024-03-01 08:59:00", false},
        {"the next day", "2024-03-02 00:00:00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // append reports whether the sample was taken; "earlier" and "the next day" are both
        // refused.
        EXPECT_EQ(chart.append(sample(c.at, 1, 2, 1)), c.taken);
    }
    EXPECT_EQ(chart.line(ChartLine::Price).size(), 2u);
    EXPECT_TRUE(chart.line(ChartLine::HighAlarm).empty());  // no alarm distance set
}

}  // namespace
}  // namespace vantrell::testing
