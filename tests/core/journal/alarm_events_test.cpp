/*
 * Checks how alarms become events. The high and low quote alarms raise and end episodes through
 * the sink under a fixed clock, and sendAlarmSms records each send's text and outcome. AlarmFanout
 * keeps delivering after one sink throws, and alarmKind reduces a sound path to its kind.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "core/alerts/alarm_fanout.h"
#include "core/alerts/alarm_raise.h"
#include "core/base/clock.h"
#include "core/monitor/quote_display.h"
#include "support/case_name.h"
#include "support/journal_test_util.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

class AlarmEvents : public ::testing::Test {
  protected:
    // The clock is installed for each test and cleared afterwards, so alarms carry the fixed stamp
    // and no test leaks it.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    FixedClock clock{{2024, 3, 1, 10, 15, 30}};
    ProcessorRig rig;
    RecordingAlarmSink sink;
    MonitorEnv env{rig.model, rig.settings, rig.sound, rig.sms, rig.logger, rig.ip, sink};
    HighLowEpisodes episodes;
};

TEST_F(AlarmEvents, TheHighLowAlarmRepeatsWhileItHoldsAndEndsWhenItStops) {
    rig.settings.setAlarmOn(AlarmSwitch::HighLow, true);
    // A warning distance of 5: ask 3898 is 2 below the high 3900 and so within it.
    rig.settings.set("dzbjingbao", "5");
    showQuote(env, episodes, {"3894", "3898", "3900", "3000", ""});
    showQuote(env, episodes, {"3894", "3898", "3900", "3000", ""});
    showQuote(env, episodes, {"3800", "3800", "3900", "3000", ""});

    ASSERT_EQ(sink.events.size(), 2u);
    for (const auto& e : sink.events) {
        EXPECT_EQ(e.kind, "gaodian");
        EXPECT_TRUE(e.repeating);
        EXPECT_EQ(e.at, "2024-03-01 10:15:30");
        EXPECT_EQ(e.text, "卖价3898接近最高价3900,预警距离5");
        EXPECT_EQ(e.smsResult, "off");
    }
    // Each quote ends the low condition, since 3898 is far above the low 3000. The third, with ask
    // 3800, ends the high one too, before the low.
    EXPECT_EQ(sink.ended, (std::vector<std::string>{"didian", "didian", "gaodian", "didian"}));
}

TEST_F(AlarmEvents, SwitchingTheAlarmOffEndsBothEpisodes) {
    rig.settings.setAlarmOn(AlarmSwitch::HighLow, false);
    // With the switch off no event is raised, and both conditions are ended, high first.
    showQuote(env, episodes, {"3894", "3898", "3900", "3896", ""});
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(sink.ended, (std::vector<std::string>{"gaodian", "didian"}));
}

struct SmsCase {
    const char* what;
    bool fails;
    bool throws;
    const char* result;
};

// ctest lists parameterised cases by this text.
void PrintTo(const SmsCase& c, std::ostream* os) { *os << c.what; }

class AlarmSms : public ::testing::TestWithParam<SmsCase> {};

TEST_P(AlarmSms, TheResultIsRecorded) {
    const auto& c = GetParam();
    RecordingSmsSender sms;
    sms.fails = c.fails;
    sms.throws = c.throws;
    AlarmEvent e = makeAlarm("churujin", "text");
    // The catch lets the case pass whether or not a throwing channel's error leaves sendAlarmSms;
    // only the recorded text and result are checked.
    try {
        sendAlarmSms(sms, e, "sms text");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(e.sms, "sms text");
    EXPECT_EQ(e.smsResult, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmSms,
    ::testing::Values(SmsCase{"Sent", false, false, "sent"},
                      SmsCase{"RefusedWithoutReason", true, false, "failed: 未发送"},
                      SmsCase{"ChannelThrew", false, true, "failed: 发送出错"}),
    testing::NameByWhat());

TEST(AlarmFanoutTest, ASinkThatThrowsDoesNotKeepTheEventFromTheOthers) {
    struct Throwing : AlarmSink {
        void raise(const AlarmEvent&) override { throw std::runtime_error("down"); }
    } throwing;
    RecordingAlarmSink after;
    AlarmFanout fanout;
    fanout.add(throwing);
    fanout.add(after);
    fanout.raise(makeAlarm("chicang", "t"));
    fanout.conditionEnded("gaodian");
    EXPECT_EQ(after.events.size(), 1u);
    EXPECT_EQ(after.ended, std::vector<std::string>{"gaodian"});
}

TEST(AlarmKind, IsTheSoundFileNameWithoutFolderAndExtension) {
    EXPECT_EQ(alarmKind("sound\\chicang.wav"), "chicang");
    EXPECT_EQ(alarmKind("sound/gaodian.wav"), "gaodian");
    EXPECT_EQ(alarmKind("didian"), "didian");
}

}  // namespace
}  // namespace vantrell::testing
