/*
 * Checks how interruption rows, kind "zhongduan", become blind spans in seconds from midnight of
 * the day shown, each widened to whole minutes. The parameterised cases run one row each through
 * blindSpans with a varying "today"; the last test has DayChart build the spans from its alarms,
 * ending open episodes at the minute of its latest sample.
 */
#include "core/charts/blind_spans.h"

#include <vector>

#include <gtest/gtest.h>

#include "core/charts/day_chart.h"
#include "support/case_name.h"

namespace vantrell::testing {
namespace {

constexpr const char* kDay = "2024-03-01";
// Equals 41420 s; an open episode of today runs to the end of this minute, 41460.
constexpr double kLatest = 11 * 3600 + 30 * 60 + 20;  // the chart's latest sample, 11:30:20

// Every row gets the same text so that a span can be compared whole, text included.
JournalRow row(const char* kind, const char* at, const char* lastAt) {
    JournalRow r;
    r.kind = kind;
    r.at = at;
    r.lastAt = lastAt;
    r.text = "监控中断:行情120秒未更新";
    return r;
}

// Worked example: 09:00:30 to 09:02:10 covers the minutes 09:00 to 09:02, that is 32400 to 32580
// (09:03:00).
struct SpanCase {
    const char* what;
    JournalRow row;
    const char* today;
    std::vector<std::pair<double, double>> spans;  // from, to
};

// One interruption row each; the day shown is kDay.
const SpanCase kCases[] = {
    {"recovered episode covers its minutes",
     row("zhongduan", "2024-03-01 09:00:30", "2024-03-01 09:02:10"),
     kDay,
     {{32400, 32580}}},
    {"recovered within its minute covers that minute",
     row("zhongduan", "2024-03-01 09:00:05", "2024-03-01 09:00:50"),
     kDay,
     {{32400, 32460}}},
    {"open episode of today reaches the latest minute",
     row("zhongduan", "2024-03-01 09:00:30", "2024-03-01 09:00:30"),
     kDay,
     {{32400, 41460}}},
    {"open-looking row of an earlier day covers its own minute",
     row("zhongduan", "2024-03-01 09:00:30", "2024-03-01 09:00:30"),
     "2024-03-02",
     {{32400, 32460}}},
    {"episode into the next day reaches midnight",
     row("zhongduan", "2024-03-01 23:58:00", "2024-03-02 00:10:00"),
     "2024-03-02",
     {{86280, 86400}}},
    {"episode from the day before starts at midnight",
     row("zhongduan", "2024-02-29 23:50:00", "2024-03-01 00:01:30"),
     kDay,
     {{0, 120}}},
    {"episode of the day before is not on this day",
     row("zhongduan", "2024-02-29 10:00:00", "2024-02-29 10:05:00"),
     kDay,
     {}},
    {"other kinds are marks, not spans",
     row("dzbbaojing", "2024-03-01 09:00:30", "2024-03-01 09:02:10"),
     kDay,
     {}},
    {"row without its last time covers its minute",
     row("zhongduan", "2024-03-01 09:00:30", ""),
     "2024-03-02",
     {{32400, 32460}}},
};

class BlindSpans : public ::testing::TestWithParam<SpanCase> {};

// Each row is read with kDay shown; the case's today decides whether a row with lastAt equal to at
// still counts as open, as the 11:30 minute end 41460 in the third case shows.
TEST_P(BlindSpans, CoverTheBlindMinutes) {
    const auto& c = GetParam();
    std::vector<std::pair<double, double>> got;
    for (const auto& s : blindSpans({c.row}, kDay, c.today, kLatest))
        got.emplace_back(s.from, s.to);
    EXPECT_EQ(got, c.spans);
}

// Each instance is named by its case's "what" text.
INSTANTIATE_TEST_SUITE_P(Rows, BlindSpans, ::testing::ValuesIn(kCases), NameByWhat{});

// The rows are given out of order: the spans come back sorted by start. 09:00:00 to 09:04:59 gives
// 32400 to 32700, and the open 10:00:00 episode ends with the 10:15 minute of the latest sample,
// at 36960.
TEST(BlindSpans, DayChartSpansItsInterruptionsInOrderUpToItsLatestSample) {
    DayChart chart(kDay, std::nullopt);
    SampleRow sample;
    sample.at = "2024-03-01 10:15:40";
    sample.price = 3900;
    ASSERT_TRUE(chart.append(sample));
    chart.setAlarms({row("zhongduan", "2024-03-01 10:00:00", "2024-03-01 10:00:00"),
                     row("dzbbaojing", "2024-03-01 09:30:00", "2024-03-01 09:30:00"),
                     row("zhongduan", "2024-03-01 09:00:00", "2024-03-01 09:04:59")});
    const auto spans = chart.blindSpans(kDay);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (BlindSpan{32400, 32700, "监控中断:行情120秒未更新"}));
    EXPECT_EQ(spans[1], (BlindSpan{36000, 36960, "监控中断:行情120秒未更新"}));
    // The "dzbbaojing" row makes no span but stays among the three alarm marks.
    EXPECT_EQ(chart.alarms().size(), 3u);  // the interruptions are marks as well
}

}  // namespace
}  // namespace vantrell::testing
