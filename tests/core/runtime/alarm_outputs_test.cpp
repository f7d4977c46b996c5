#include "core/runtime/alarm_outputs.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/journal/sqlite_store.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"
#include "support/loopback_server.h"
#include "support/recorded.h"
#include "support/recording_logger.h"
#include "support/temp_dir.h"

namespace vantrell::testing {
namespace {

namespace fs = std::filesystem;

class AlarmOutputsTest : public ::testing::Test {
  protected:
    void SetUp() override { Clock::setInstance(&clock_); }
    void TearDown() override { Clock::setInstance(nullptr); }

    // A settings file in the temporary folder whose journal is `url`.
    SettingsStore& settings(const std::string& url) {
        settings_ = std::make_unique<SettingsStore>(dir_.path() / "config.ini");
        settings_->set(setting::kJournalSection, setting::kJournalUrl, url);
        return *settings_;
    }
    JournalChoice choice() const { return {std::nullopt, dir_.path()}; }

    FixedClock clock_{{2024, 3, 1, 9, 30, 20}};
    TempDir dir_{"vantrell-alarm-outputs"};
    std::unique_ptr<SettingsStore> settings_;
    testing::RecordingLogger logger_;
    MonitorModel model_;
};

// The minute's sample goes to the journal and to the listener (the window's charts); without a
// journal nothing is sampled.
TEST_F(AlarmOutputsTest, SamplesGoToTheJournalAndTheListener) {
    const struct {
        const char* what;
        const char* url;
        std::size_t samples;
    } cases[] = {
        {"with the default journal", "", 1},
        {"with the journal off", "off", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir_.path() / "journal.sqlite");
        model_.setText(Figure::Price, "3920");
        std::vector<SampleRow> heard;
        {
            AlarmOutputs outputs(settings(c.url), logger_, model_, choice(), {});
            EXPECT_EQ(outputs.journal() != nullptr, c.samples > 0);
            outputs.onSample([&heard](const SampleRow& row) { heard.push_back(row); });
            outputs.tickSampler();
            outputs.tickSampler();  // the same minute: no second sample
            outputs.close();
            EXPECT_EQ(outputs.journal(), nullptr);
        }
        ASSERT_EQ(heard.size(), c.samples);
        if (c.samples == 0) continue;
        EXPECT_EQ(heard[0].at, "2024-03-01 09:30:00");
        const auto stored = SqliteStore(dir_.path() / "journal.sqlite").samples("2024-03-01");
        ASSERT_EQ(stored.size(), c.samples);
        EXPECT_EQ(stored[0].price, 3920.0);
    }
}

// Alarms raised before the close that the journal cannot take are counted in the log by the
// time close() returns, and a second close adds nothing.
TEST_F(AlarmOutputsTest, CloseCountsTheAlarmsTheJournalCouldNotWrite) {
    std::ofstream(dir_.path() / "plain") << "not a folder";
    AlarmOutputs outputs(settings((dir_.path() / "plain" / "journal.sqlite").string()), logger_,
                         model_, choice(), {});
    ASSERT_NE(outputs.journal(), nullptr);
    for (const char* kind : {"churujin", "loginnew"}) {
        AlarmEvent e;
        e.at = "2024-03-01 10:00:00";
        e.kind = kind;
        e.text = kind;
        outputs.alarms().raise(e);
    }
    outputs.close();
    const auto lines = logger_.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "报警记录写入失败:退出时2条报警未能写入");
    outputs.close();
    EXPECT_EQ(logger_.lines().size(), lines.size());
}

// The heartbeat row names the [config] "version"; the close leaves it "stopped". A listener set
// after the first heartbeat still hears the other stations' rows.
TEST_F(AlarmOutputsTest, TheHeartbeatCarriesTheVersionAndTheOthersAreHeard) {
    SqliteStore(dir_.path() / "journal.sqlite")
        .heartbeat({"desk2", "2024-03-01 09:30:00", 0, "7.1", kStationRunning});
    SettingsStore& s = settings("");
    s.set(setting::kVersion, "7.3");
    s.set(setting::kJournalSection, setting::kJournalStation, "desk1");
    Recorded heard(nullptr, "");
    {
        AlarmOutputs outputs(s, logger_, model_, choice(), {});
        outputs.onStations([&heard](const std::vector<StationBeat>& others) {
            for (const auto& b : others) heard.add(b.station + " " + b.state + " " + b.version);
        });
        EXPECT_TRUE(heard.waitFor("desk2 running 7.1"));
    }
    const auto rows = SqliteStore(dir_.path() / "journal.sqlite").stations();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (StationBeat{"desk1", "2024-03-01 09:30:20", 1709285420, "7.3", kStationStopped}));
}

// The journal tells of a failure once, here before anyone listens: a listener set then hears
// it at once, and the recovery when the journal's folder can be made.
TEST_F(AlarmOutputsTest, AJournalHealthListenerHearsAFailureGoingOnAndTheRecovery) {
    std::ofstream(dir_.path() / "plain") << "not a folder";
    AlarmOutputs outputs(settings((dir_.path() / "plain" / "journal.sqlite").string()), logger_,
                         model_, choice(), {});
    ASSERT_TRUE(logger_.waitFor("报警记录写入失败:"));
    Recorded heard(nullptr, "");
    outputs.onJournalHealth([&heard](bool failing, const std::string& reason) {
        heard.add(failing ? "failing: " + reason : "recovered");
    });
    ASSERT_TRUE(heard.waitFor("failing: "));
    fs::remove(dir_.path() / "plain");
    ASSERT_TRUE(heard.waitFor("recovered"));
    outputs.close();
    const auto told = heard.all();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0],
              "failing: " + logger_.lines()[0].substr(std::string("报警记录写入失败:").size()));
}

// With [escalation] on, the outputs escalate what the journal holds unacknowledged: at the
// start, an alarm raised half an hour ago goes to the group chat again and by SMS to sms2.
TEST_F(AlarmOutputsTest, EscalationTellsTheGroupChatAndSendsTheSms) {
    Recorded chat(nullptr, ""), sms(nullptr, "");
    LoopbackServer robot, gateway;
    robot.server().Post("/robot", [&chat](const httplib::Request& req, httplib::Response& res) {
        chat.add(nlohmann::json::parse(req.body).value("text", ""));
        res.set_content("{}", "application/json");
    });
    gateway.server().Get(
        "/sdkproxy/sendsms.action", [&sms](const httplib::Request& req, httplib::Response& res) {
            sms.add(req.get_param_value("phone") + " " + req.get_param_value("message"));
            res.set_content(
                "<response><error>0</error><message></message>"
                "</response>",
                "text/xml");
        });
    robot.start();
    gateway.start();
    {
        SqliteStore journal(dir_.path() / "journal.sqlite");
        JournalRow row;
        row.at = "2024-03-01 09:00:00";
        row.kind = "churujin";
        row.text = "客户10086入金100万";
        row.station = "desk-a";
        journal.insert(row);
    }
    SettingsStore& s = settings("");
    s.set("webhook1", setting::kWebhookUrl, robot.url("/robot"));
    s.set("webhook1", setting::kWebhookKind, "json");
    s.set("webhook1", setting::kWebhookOn, "1");
    s.set(setting::kSmsHost, gateway.hostPort());
    s.set(setting::kEscalationSection, setting::kEscalationOn, "1");
    s.set(setting::kEscalationSection, setting::kEscalationSms2, "13900000000");

    AlarmOutputs outputs(s, logger_, model_, choice(), {});
    EXPECT_TRUE(chat.waitFor("未确认 30 分钟:客户10086入金100万"));
    EXPECT_TRUE(sms.waitFor("13900000000 未确认 30 分钟:客户10086入金100万"));
    // Set after the SMS went out: the listener hears it at once.
    Recorded heard(nullptr, "");
    outputs.onEscalationSms([&heard](const std::string& text) { heard.add(text); });
    EXPECT_TRUE(heard.waitFor("未确认 30 分钟:客户10086入金100万"));
    outputs.close();
    EXPECT_EQ(chat.all().size(), 1u);
    EXPECT_EQ(sms.all().size(), 1u);
    EXPECT_EQ(heard.all().size(), 1u);
}

}  // namespace
}  // namespace vantrell::testing
