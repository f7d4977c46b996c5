/*
 * Checks how readEscalationSettings turns the escalation section of a settings store into an
 * EscalationSettings value. It covers the defaults on an empty store, and shows that a bad minute
 * count is logged and replaced while the other keys are still read.
 */
#include "core/escalation/escalation_settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/setting_keys.h"
#include "support/doubles.h"
#include "support/recording_logger.h"

namespace vantrell::testing {
namespace {

TEST(EscalationSettings, TheDefaultsCoverTheFourKindsAndStayOff) {
    TempSettings temp;
    RecordingLogger logger;
    const EscalationSettings s = readEscalationSettings(temp.store(), logger);
    EXPECT_FALSE(s.on);
    // With nothing stored, the four kinds come back in this order.
    EXPECT_EQ(s.kinds, (std::vector<std::string>{"churujin", "dazijin", "chicang", "zhongduan"}));
    EXPECT_EQ(s.after1Minutes, 5);
    EXPECT_EQ(s.after2Minutes, 15);
    EXPECT_TRUE(s.mention1.empty());
    EXPECT_TRUE(s.sms2.empty());
    EXPECT_TRUE(logger.lines().empty());
}

TEST(EscalationSettings, MinutesThatAreNoWholeNumberFromOneToAWeekAreLoggedAndReplaced) {
    const struct {
        const char* text;
        int minutes;
        bool logged;
    } cases[] = {
        {"7", 7, false}, {"10080", 10080, false}, {"10081", 5, true}, {"0", 5, true},
        {"-3", 5, true}, {"2.5", 5, true},        {"", 5, true},      {"abc", 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TempSettings temp;
        RecordingLogger logger;
        // Each case starts from a fresh store. A value that is not a whole number from 1 to 10080
        // (a week of minutes) gives the default 5 and exactly one log line.
        temp.store().set(setting::kEscalationSection, setting::kEscalationAfter1, c.text);
        // The list has padding and a trailing comma. It must still split into two trimmed entries,
        // whether or not the minute value was rejected.
        temp.store().set(setting::kEscalationSection, setting::kEscalationMention1,
                         " 13800000000, 13900000000 ,");
        const EscalationSettings s = readEscalationSettings(temp.store(), logger);
        EXPECT_EQ(s.after1Minutes, c.minutes);
        EXPECT_EQ(logger.lines().size(), c.logged ? 1u : 0u);
        EXPECT_EQ(s.mention1, (std::vector<std::string>{"13800000000", "13900000000"}));
    }
}

}  // namespace
}  // namespace vantrell::testing
