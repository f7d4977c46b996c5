/*
 * Checks TradingHours on the standard week, on parsed weekly ranges with daily exclusion windows,
 * and on refusing malformed text with a reason. It also checks the weekday numbering those rules
 * rely on.
 */
#include "core/health/trading_hours.h"

#include <gtest/gtest.h>

namespace vantrell {
namespace {

// 2026-12-14 is a Monday.
LocalDateTime at(int day, int hour, int minute) { return {2026, 12, day, hour, minute, 0, 0}; }

TEST(TradingHoursTest, StandardHoursFollowTheShanghaiSilverWeek) {
    const TradingHours h = TradingHours::standard();
    struct Row {
        LocalDateTime t;
        bool open;
    } rows[] = {
        {at(14, 7, 59), false},                           // Monday before the open
        {at(14, 8, 0), true},                             // Monday open
        {at(15, 3, 59), true},                            // the night session runs into Tuesday
        {at(15, 4, 0), false},                            // the daily break
        {at(15, 7, 59), false},  {at(18, 23, 30), true},  // Friday night
        {at(19, 3, 59), true},  // Saturday morning, the week's last minutes
        {at(19, 4, 0), false},   {at(19, 10, 0), false},  // Saturday
        {at(20, 12, 0), false},                           // Sunday
        {at(13, 23, 59), false},                          // Sunday before the week
    };
    // Each row sits one minute either side of a boundary; formatDateTime names any failing row.
    for (const Row& r : rows) EXPECT_EQ(h.open(r.t), r.open) << formatDateTime(r.t);
}

TEST(TradingHoursTest, RangesWrapTheWeekAndWindowsCrossMidnight) {
    // Day names match whatever their case. The range runs from Sunday night into Monday, and the !
    // window cuts 23:30 to 00:30 out of it across midnight.
    const auto h = TradingHours::parse("sun 22:00-MON 02:00, !23:30-00:30");
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->open(at(20, 22, 0)));
    EXPECT_FALSE(h->open(at(20, 23, 45)));
    EXPECT_FALSE(h->open(at(21, 0, 15)));
    EXPECT_TRUE(h->open(at(21, 1, 0)));
    EXPECT_FALSE(h->open(at(21, 2, 0)));

    // An exclusion alone leaves every other minute of the week open.
    const auto allWeek = TradingHours::parse("!12:00-13:00");
    ASSERT_TRUE(allWeek);
    EXPECT_TRUE(allWeek->open(at(19, 10, 0)));
    EXPECT_FALSE(allWeek->open(at(19, 12, 30)));

    // 24:00 as an end takes the range through Sunday's last minute.
    const auto toMidnight = TradingHours::parse("Mon 00:00-Sun 24:00");
    ASSERT_TRUE(toMidnight);
    EXPECT_TRUE(toMidnight->open(at(20, 23, 59)));
}

TEST(TradingHoursTest, MalformedTextsAreRefusedWithAReason) {
    // Each text breaks one rule: an empty text, no end, a one-digit hour, an unknown day, minute
    // 60, hour 25, an exclusion without end, a trailing comma or a range without days.
    for (const char* bad :
         {"", "Mon 08:00", "Mon 8:00-Sat 04:00", "Xyz 08:00-Sat 04:00", "Mon 08:00-Sat 04:60",
          "Mon 08:00-Sat 25:00", "!04:00", "Mon 08:00-Sat 04:00,", "08:00-09:00"}) {
        std::string why;
        EXPECT_FALSE(TradingHours::parse(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

// Monday is 0 and Sunday 6; the leap day checks that the count holds on 29 February.
TEST(TradingHoursTest, WeekdayIndexCountsFromMonday) {
    EXPECT_EQ(weekdayIndex(at(14, 0, 0)), 0);
    EXPECT_EQ(weekdayIndex(at(20, 0, 0)), 6);
    EXPECT_EQ(weekdayIndex({2024, 2, 29, 0, 0, 0, 0}), 3);  // a leap day, Thursday
}

}  // namespace
}  // namespace vantrell
