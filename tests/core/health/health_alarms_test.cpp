/*
 * Feeds HealthAlarms a start and an end HealthNotice through a ProcessorRig, then checks what
 * reaches the log, sound, SMS and alarm sink. The alarm goes to every switched-on channel and the
 * recovery goes to log and SMS only. The sink records the SMS outcome next to the episode.
 */
#include "core/health/health_alarms.h"

#include <gtest/gtest.h>

#include "core/settings/setting_keys.h"
#include "support/journal_test_util.h"
#include "support/processor_rig.h"

namespace vantrell {
namespace {

using testing::ProcessorRig;
using testing::RecordingAlarmSink;

const HealthNotice kStart{false, "tasks:1", "客户资金采集失败 HTTP 500", 0};
// The end notice carries 75'000 ms, which the recovery text shows as 75 seconds.
const HealthNotice kEnd{true, "tasks:1", "客户资金采集失败 HTTP 500", 75'000};

TEST(HealthAlarmsTest, AnEpisodeIsOneAlarmAndOneRecoveryOnEveryChannel) {
    ProcessorRig rig;
    RecordingAlarmSink sink;
    MonitorEnv env{rig.model, rig.settings, rig.sound, rig.sms, rig.logger, rig.ip, sink};
    HealthAlarms alarms(env, {});
    alarms.tell(kStart);
    alarms.tell(kEnd);
    // Only the start plays the zhongduan sound; the recovery plays none.
    EXPECT_EQ(rig.takeEvents(),
              (std::vector<std::string>{"log:监控中断:客户资金采集失败 HTTP 500",
                                        "sound:sound\\zhongduan.wav",
                                        "sms:监控中断:客户资金采集失败 HTTP 500",
                                        "log:监控已恢复:客户资金采集失败 HTTP 500,中断75秒",
                                        "sms:监控已恢复:客户资金采集失败 HTTP 500,中断75秒"}));
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].kind, "zhongduan");
    EXPECT_EQ(sink.events[0].episode, "tasks:1");
    EXPECT_EQ(sink.events[0].smsResult, "sent");
    ASSERT_EQ(sink.recoveries.size(), 1u);
    EXPECT_EQ(sink.recoveries[0].episode, "tasks:1");
    EXPECT_EQ(sink.recoveries[0].text, "监控已恢复:客户资金采集失败 HTTP 500,中断75秒");
}

TEST(HealthAlarmsTest, TheSoundAndSmsSwitchesOfHealthAreHonoured) {
    ProcessorRig rig;
    rig.settings.set(setting::kHealthSection, setting::kHealthSound, "0");
    rig.settings.set(setting::kHealthSection, setting::kHealthSms, "0");
    RecordingAlarmSink sink;
    MonitorEnv env{rig.model, rig.settings, rig.sound, rig.sms, rig.logger, rig.ip, sink};
    HealthAlarms alarms(env, {});
    alarms.tell(kStart);
    // With both health switches at 0 only the log line remains. The sink marks the SMS as off
    // rather than sent or failed.
    EXPECT_EQ(rig.takeEvents(),
              (std::vector<std::string>{"log:监控中断:客户资金采集失败 HTTP 500"}));
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].smsResult, "off");
}

TEST(HealthAlarmsTest, AFailingSmsGatewayKeepsTheAlarmGoing) {
    ProcessorRig rig;
    rig.sms.throws = true;
    RecordingAlarmSink sink;
    MonitorEnv env{rig.model, rig.settings, rig.sound, rig.sms, rig.logger, rig.ip, sink};
    HealthAlarms alarms(env, {});
    alarms.tell(kStart);
    // A throwing sender does not stop the alarm from reaching the sink; the failure is kept as the
    // result text.
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].smsResult, "failed: 发送出错");
}

}  // namespace
}  // namespace vantrell
