#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "e2e/e2e_harness.h"
#include "support/pg_server.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;

// A headless monitor writing to the journal at url as station, with a short station silence
// (heartbeats every second).
MonitorOptions stationOptions(const std::string& url, const std::string& station) {
    MonitorOptions o;
    o.runFor = 60;
    o.journal = url;
    o.settings["version"] = "7.2." + station;
    o.sections = "[journal]\nstation=" + station + "\n[health]\nstationsilent=4\n";
    return o;
}

// Two headless monitors share a journal on the test PostgreSQL server. Each keeps its heartbeat
// row; one paused (SIGSTOP) stops beating while its row still says "running", beats again once
// resumed, and a clean stop leaves its row "stopped" with its version. The other station tells
// the silence once and its end once; a clean stop raises nothing.
TEST(E2eStations, TwoStationsSharingAServerJournalKeepTheirHeartbeats) {
    testing::PgServer server;
    const std::string url = server.createDatabase("stations");
    Sim sim;
    Monitor desk1(sim, sim.login(), stationOptions(url, "desk1"));
    Monitor desk2(sim, sim.login(), stationOptions(url, "desk2"));
    testing::PgSession db(url);
    const auto row = [&db](const std::string& station) {
        try {
            return db.query(
                "SELECT last_seen_utc || ' ' || state || ' ' || version FROM stations "
                "WHERE station = '" +
                station + "'");
        } catch (const std::exception&) {
            return std::string();  // no table before the first monitor made it
        }
    };
    // Waits until station's row has changed `beats` times.
    const auto beats = [&row](const std::string& station, int beats) {
        for (int i = 0; i < beats; ++i) {
            const std::string before = row(station);
            if (!waitUntil([&] { return row(station) != before; }, 10s)) return false;
        }
        return true;
    };
    ASSERT_TRUE(beats("desk1", 2));
    ASSERT_TRUE(beats("desk2", 2));
    EXPECT_TRUE(row("desk2").ends_with(" running 7.2.desk2")) << row("desk2");

    desk2.signal(SIGSTOP);
    ASSERT_TRUE(beats("desk1", 2));  // a heartbeat of desk2's in flight has landed by now
    const std::string paused = row("desk2");
    ASSERT_TRUE(beats("desk1", 3));
    EXPECT_EQ(row("desk2"), paused);
    EXPECT_TRUE(paused.ends_with(" running 7.2.desk2")) << paused;
    EXPECT_TRUE(desk1.waitForLog("监控中断:站点desk2 ", 15s)) << desk1.out();

    desk2.signal(SIGCONT);
    EXPECT_TRUE(waitUntil([&] { return row("desk2") != paused; }, 10s));
    EXPECT_TRUE(desk1.waitForLog("监控已恢复:站点desk2 ", 15s)) << desk1.out();

    const Exit e = desk2.stop(SIGTERM, 10s);
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.status, 0) << desk2.err();
    EXPECT_TRUE(row("desk2").ends_with(" stopped 7.2.desk2")) << row("desk2");
    ASSERT_TRUE(beats("desk1", 6));  // longer than the station silence
    EXPECT_TRUE(desk1.stop(SIGTERM, 10s).exited);
    EXPECT_TRUE(row("desk1").ends_with(" stopped 7.2.desk1")) << row("desk1");
    const auto lines = desk1.logLines();
    EXPECT_EQ(countLines(lines, "监控中断:站点desk2 "), 1u) << desk1.out();
    EXPECT_EQ(countLines(lines, "监控已恢复:站点desk2 "), 1u) << desk1.out();
    EXPECT_EQ(countLines(desk2.logLines(), "无心跳"), 0u) << desk2.out();
}

}  // namespace
}  // namespace vantrell::e2e
