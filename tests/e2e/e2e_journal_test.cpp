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

}  // namespace
}  // namespace vantrell::e2e
