#include <string>

#include <gtest/gtest.h>

#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;
using nlohmann::json;

// A robot at the simulator that hears only the interruptions.
std::string healthRobot(const Sim& sim, const std::string& health) {
    return "[health]\n" + health + "[webhook1]\nurl=" + sim.url() +
           "/robot/json\nkind=json\nkinds=zhongduan\non=1\n";
}

// The simulator's world stands still at the monitor's own time: its quote never moves. Inside
// the trading hours that is one interruption; on a Saturday the market is closed.
TEST(E2eHealth, AFrozenQuoteIsStaleOnlyInTradingHours) {
    struct Row {
        const char* now;
        std::vector<std::string> told;
    } rows[] = {
        {"2026-12-14 10:00:00", {"监控中断:行情2秒未更新"}},  // a Monday
        {"2026-12-19 10:00:00", {}},                          // a Saturday
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.now);
        Sim sim({"--now", r.now});
        MonitorOptions o;
        o.runFor = 6;
        o.sections = healthRobot(sim, "quotestale=2\n");
        o.env["VANTRELL_TEST_NOW"] = r.now;
        Monitor monitor(sim, sim.login(), o);
        const Exit exit = monitor.wait();
        EXPECT_EQ(exit.status, 0) << monitor.err();
        EXPECT_EQ(robotTexts(sim), r.told) << monitor.out();
        EXPECT_EQ(countLines(monitor.logLines(), "行情2秒未更新"), r.told.size()) << monitor.out();
    }
}

}  // namespace
}  // namespace vantrell::e2e
