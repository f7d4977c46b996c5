#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/journal/sqlite_store.h"
#include "e2e/e2e_harness.h"
#include "support/silence_rows.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;
using nlohmann::json;

// A Monday: the weekly window 09:50-10:10 ends 15 seconds into the run.
const std::string kNow = "2026-12-14 10:09:45";

bool told(const Sim& sim, const std::string& start) {
    for (const auto& t : robotTexts(sim))
        if (t.starts_with(start)) return true;
    return false;
}

// A weekly silence of every alarm on Monday mornings, and a one-off one of another customer
// that ends ten minutes after the start: the deposit made in the window is journaled, marked
// and grey, with no sound, SMS or group-chat message; the group chat hears each silence's start,
// the reminder and the window's end once.
TEST(E2eSilence, AWeeklySilenceKeepsTheAlarmQuietAndItsMessagesComeOnce) {
    TempDir dir("e2e-silence");
    const auto file = dir.path() / "journal.sqlite";
    long long weekly = 0;
    {
        SqliteStore store(file);
        weekly = store.addSilence(testing::weeklySilence("1", "09:50", "10:10", "周一结算"));
        SilenceRow o = testing::oneOffSilence("2026-12-14 10:00:00", "2026-12-14 10:19:50", "核对");
        o.customer = "无此客户";
        store.addSilence(o);
    }
    Sim sim({"--now", kNow});
    MonitorOptions mo;
    mo.runFor = 25;
    mo.journal = file.string();
    mo.env["VANTRELL_TEST_NOW"] = kNow;
    // Heartbeats, and so the silences' passes, every second.
    mo.sections = "[health]\nstationsilent=4\n[webhook1]\nurl=" + sim.url() +
                  "/robot/json\nkind=json\non=1\n";
    Monitor monitor(sim, sim.login(), mo);
    ASSERT_TRUE(waitUntil([&] { return told(sim, "静音开始:全部报警,"); }, 10s)) << monitor.out();
    // The first fill of the lists is done: the deposit then enters a list already filled.
    ASSERT_TRUE(waitForFirstFill(monitor));
    const std::size_t firstSounds = monitor.snapshot().value("sounds", json::array()).size();
    json deposit = depositNow();
    deposit["time"] = kNow;
    sim.event(deposit);
    ASSERT_TRUE(waitUntil([&] { return told(sim, "静音结束:"); }, 25s)) << monitor.out();
    const Exit exit = monitor.wait(10s);
    EXPECT_EQ(exit.status, 0) << monitor.err();

    const std::string weeklyText = "全部报警,原因:周一结算,设置人:王五";
    const std::string oneOffText = "全部报警 客户无此客户,原因:核对,设置人:李四";
    std::vector<std::string> texts = robotTexts(sim);
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected = {
        "静音开始:" + weeklyText + ",至2026-12-14 10:10:00",
        "静音开始:" + oneOffText + ",至2026-12-14 10:19:50",
        "静音将在10分钟后结束:" + oneOffText + ",结束时间2026-12-14 10:19:50",
        "静音结束:" + weeklyText,
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected) << monitor.out();

    SqliteStore store(file);
    std::vector<JournalRow> deposits;
    for (const auto& row : store.rows({}))
        if (row.kind == "churujin") deposits.push_back(row);
    ASSERT_EQ(deposits.size(), 1u) << monitor.out();
    EXPECT_EQ(deposits[0].silencedBy, weekly);
    EXPECT_EQ(deposits[0].sms, "");
    EXPECT_EQ(deposits[0].webhookResult, "");
    EXPECT_EQ(sim.sms(), json::array());
    const auto sounds = monitor.snapshot()["sounds"].get<std::vector<std::string>>();
    EXPECT_EQ(std::vector<std::string>(sounds.begin() + std::min(firstSounds, sounds.size()),
                                       sounds.end()),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace vantrell::e2e
