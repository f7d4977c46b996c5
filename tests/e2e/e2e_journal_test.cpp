#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/journal/sqlite_store.h"
#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;
using nlohmann::json;

// One scripted day: a login from the watched place, a big position, the price at the day's
// high and a large deposit. Each alarm is one row of the journal with its own text.
TEST(E2eJournal, EveryScriptedAlarmIsOneRowWithItsText) {
    TempDir dir("e2e-journal");
    const auto file = dir.path() / "desk" / "journal.sqlite";
    Sim sim;
    MonitorOptions o;
    o.runFor = 7;
    o.journal = file.string();
    Monitor monitor(sim, sim.login(), o);
    ASSERT_TRUE(waitForFirstFill(monitor));
    for (const json& e : kWatchedCustomerEvents) sim.event(e);
    sim.event(depositNow());
    const Exit exit = monitor.wait();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 0) << monitor.err();

    ASSERT_TRUE(std::filesystem::exists(file));
    SqliteStore store(file);
    std::map<std::string, std::vector<JournalRow>> byKind;
    for (const auto& row : store.rows({})) byKind[row.kind].push_back(row);

    struct Want {
        const char* kind;
        const char* textStart;
        const char* customer;
    };
    const Want wants[] = {
        {"loginnew", "新客户登陆:泰安客[60.216.9.9]", "泰安客"},
        {"ipyichang", "预警地区客户登陆:泰安客[60.216.9.9]", "泰安客"},
        {"chicang", "有数量超过10的客户泰安客[买现货白银15kg20]", "泰安客"},
        {"gaodian", "卖价", ""},  // one row for the whole episode
        {"churujin", "储户入金50000.00元,盈亏:", "储户"},
    };
    // The first fill logs the customers already on line too; the scripted ones are counted.
    std::map<std::string, JournalRow> scripted;
    for (const auto& w : wants) {
        SCOPED_TRACE(w.kind);
        std::size_t found = 0;
        for (const auto& row : byKind[w.kind]) {
            if (!row.text.starts_with(w.textStart)) continue;
            ++found;
            scripted[w.kind] = row;
            EXPECT_EQ(row.customer, w.customer);
            EXPECT_TRUE(row.at.starts_with(localNow().substr(0, 10))) << row.at;
            EXPECT_TRUE(row.acknowledgedAt.empty());
        }
        EXPECT_EQ(found, 1u);
    }
    EXPECT_NE(scripted["ipyichang"].text.find("泰安"), std::string::npos);
    EXPECT_NE(scripted["gaodian"].text.find("最高价3747"), std::string::npos);
    EXPECT_GE(scripted["gaodian"].count, 1);
    EXPECT_EQ(scripted["churujin"].sms.rfind("储户入金50000.00元,盈亏:", 0), 0u);
    EXPECT_EQ(scripted["churujin"].smsResult, "sent");

    // The headless monitor keeps a sample of the figures for each minute it ran.
    const auto samples = store.samples(localNow().substr(0, 10));
    ASSERT_FALSE(samples.empty());
    EXPECT_TRUE(samples.back().at.ends_with(":00")) << samples.back().at;
    EXPECT_TRUE(samples.back().price.has_value());

#ifdef VANTRELL_SCREENSHOT_DIR
    // The day's journal, kept for the screenshot of its tab.
    std::filesystem::create_directories(VANTRELL_SCREENSHOT_DIR);
    std::filesystem::copy_file(
        file, std::filesystem::path(VANTRELL_SCREENSHOT_DIR) / "journal-e2e.sqlite",
        std::filesystem::copy_options::overwrite_existing);
#endif
}

// The local time that many seconds ago, "yyyy-mm-dd hh:nn:ss".
std::string localAgo(std::time_t seconds) {
    const std::time_t t = std::time(nullptr) - seconds;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// An alarm nobody acknowledged for half an hour gets the escalation's SMS at the start; the
// snapshot lists it with the alarms' SMS, as the gateway took it.
TEST(E2eJournal, TheEscalationSmsIsListedInTheSnapshot) {
    TempDir dir("e2e-escalation");
    const auto file = dir.path() / "journal.sqlite";
    {
        SqliteStore store(file);
        JournalRow row;
        row.at = row.lastAt = localAgo(std::time_t{30} * 60);
        row.kind = "churujin";
        row.text = "客户10086入金100万";
        row.station = "desk-b";
        store.insert(row);
    }
    Sim sim;
    MonitorOptions o;
    o.runFor = 4;
    o.journal = file.string();
    o.sections = "[escalation]\non=1\nsms2=13900000000\n";
    Monitor monitor(sim, sim.login(), o);
    const std::string text = "未确认 30 分钟:客户10086入金100万";
    const auto listed = [&] {
        const json s = monitor.snapshot();
        if (!s.contains("sms")) return false;
        for (const auto& sms : s["sms"])
            if (sms.get<std::string>() == text) return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(listed, 5s)) << monitor.snapshot().dump();
    const Exit exit = monitor.wait();
    EXPECT_EQ(exit.status, 0) << monitor.err();
    // Sent once, to sms2, though the snapshot was written many times.
    const json received = sim.sms();
    std::size_t sent = 0;
    for (const auto& sms : received) sent += sms.dump().find(text) != std::string::npos;
    EXPECT_EQ(sent, 1u) << received.dump();
}

}  // namespace
}  // namespace vantrell::e2e
