/*
 * Runs the headless monitor against the simulator, plays scripted events once the first fill is
 * in, and checks what the monitor shows and sends against the simulator's own records.
 * runWithEvents drives one whole run and collects its final snapshot, log lines, new sounds, the
 * gateway's SMS and the simulator's state into an Outcome. The tests then compare these with fixed
 * texts or with figures worked out from the simulator's totals. Each run has its own Sim and
 * Monitor, so two runs can go in parallel.
 */
#include <algorithm>
#include <cstdio>
#include <future>

#include <gtest/gtest.h>

#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;
using nlohmann::json;

// Dumps without ASCII escaping, so Chinese text can be searched as UTF-8. Invalid bytes are
// replaced instead of throwing. Keys as well as values are searched.
bool contains(const json& j, const std::string& text) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace).find(text) != std::string::npos;
}

// The sounds started after the first fill (the part of "sounds" added by the scripted events).
std::vector<std::string> soundsAfter(const json& snap, std::size_t first) {
    // The min clamps first, so a list no longer than before gives an empty result rather than a
    // bad iterator. For example, first=3 with five sounds gives the last two.
    const auto all = snap["sounds"].get<std::vector<std::string>>();
    return {all.begin() + std::min(first, all.size()), all.end()};
}

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Everything read once the monitor has ended, so that all checks see the final state.
struct Outcome {
    json snap, sms, state;
    std::vector<std::string> log, soundsAfterEvents;
    Exit exit;
};

// Starts the monitor, waits for the first fill, plays the events, lets it run out.
Outcome runWithEvents(const std::vector<json>& events,
                      std::map<std::string, std::string> settings) {
    Sim sim;
    MonitorOptions o;
    o.runFor = 6;
    o.settings = std::move(settings);
    Monitor monitor(sim, sim.login(), o);
    // The first fill of the online list and the funds list are done once both have rows.
    waitUntil(
        [&] {
            const json s = monitor.snapshot();
            return s.contains("lists") && !s["lists"]["ListView_zaixianjiankong"].empty() &&
                   !s["lists"]["ListView_kehuzijinchaxun"].empty();
        },
        5s);
    // Counted before the events, so the sounds raised by the first fill (customers already on
    // line) are left out of soundsAfterEvents.
    const std::size_t firstSounds = monitor.snapshot()["sounds"].size();
    for (const auto& e : events) sim.event(e);
    Outcome r;
    // Blocks for the run length plus the bound, both scaled; the snapshot read after it is the
    // last one written.
    r.exit = monitor.wait();
    r.snap = monitor.snapshot();
    r.log = monitor.logLines();
    r.soundsAfterEvents = soundsAfter(r.snap, firstSounds);
    r.sms = sim.sms();
    r.state = sim.state();
    return r;
}

// A customer logging in from the watched place, a position above the limit and the price at the
// day's high: rows, labels, sounds, and the SMS only with the switches on.
TEST(E2eProcessors, LoginPositionAndPriceAtTheHigh) {
    // Both runs go at once, each on its own simulator, so they share no state; only the SMS
    // switches differ.
    auto on = std::async(std::launch::async, runWithEvents, kWatchedCustomerEvents,
                         std::map<std::string, std::string>{{"setsms", "1111"}});
    auto off = std::async(std::launch::async, runWithEvents, kWatchedCustomerEvents,
                          std::map<std::string, std::string>{{"setsms", "0000"}});
    for (auto* f : {&on, &off}) {
        const Outcome r = f->get();
        // The future's address tells which of the two runs this outcome came from.
        const bool smsOn = f == &on;
        SCOPED_TRACE(smsOn ? "SMS switches on" : "SMS switches off");
        EXPECT_TRUE(r.exit.exited);
        EXPECT_EQ(r.exit.status, 0);
        const json& lists = r.snap["lists"];
        bool located = false;
        // Columns 1, 2 and 3 hold name, IP and place; if several rows match, the last one decides.
        for (const auto& row : lists["ListView_zaixianjiankong"])
            if (row[1] == "泰安客" && row[2] == "60.216.9.9")
                located = row[3].get<std::string>().find("泰安") != std::string::npos;
        EXPECT_TRUE(located) << lists["ListView_zaixianjiankong"].dump();
        EXPECT_EQ(countLines(r.log, "新客户登陆:泰安客[60.216.9.9]"), 1u);
        EXPECT_TRUE(has(r.soundsAfterEvents, "ipyichang.wav"));
        // A login from the watched place plays only the place's sound, not the new-login one.
        EXPECT_FALSE(has(r.soundsAfterEvents, "loginnew.wav")) << "the watched place wins";

        EXPECT_TRUE(contains(lists["ListView_chicangmingxi"], "泰安客"));
        EXPECT_EQ(countLines(r.log, "有数量超过10的客户泰安客[买现货白银15kg20]"), 1u);
        EXPECT_TRUE(has(r.soundsAfterEvents, "chicang.wav"));

        EXPECT_EQ(r.snap["labels"]["xianjia"], "3747");
        EXPECT_EQ(r.snap["labels"]["zuigao"], "3747");
        EXPECT_TRUE(has(r.soundsAfterEvents, "gaodian.wav"));

        std::size_t atGateway = 0;
        for (const auto& s : r.sms) {
            // rfind at position 0 is a prefix test, so the profit text that follows can vary.
            if (s["message"].get<std::string>().rfind("(泰安客)买入20手15KG,盈亏:", 0) == 0) {
                ++atGateway;
                EXPECT_TRUE(s["ok"].get<bool>());
            }
        }
        EXPECT_EQ(atGateway, smsOn ? 1u : 0u) << r.sms.dump();
        EXPECT_EQ(contains(r.snap["sms"], "(泰安客)买入20手"), smsOn);
    }
}

// Truncates toward zero: 1234.9 gives "1234" and -5.7 gives "-5".
std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

// A deposit above the threshold, and the funds and month figures against the simulator's own.
TEST(E2eProcessors, DepositAndFiguresAgreeWithTheBackOffice) {
    const Outcome r = runWithEvents({{{"event", "transfer"},
                                      {"name", "储户"},
                                      {"amount", 50000},
                                      {"type", "入金"},
                                      {"status", "成功"},
                                      {"time", localNow()}}},
                                    {});
    EXPECT_TRUE(r.exit.exited);
    EXPECT_EQ(r.exit.status, 0);
    bool listed = false;
    for (const auto& row : r.snap["lists"]["ListView_kehuchurujin"])
        listed |= row[2] == "储户" && row[3] == "入金" && row[4] == "50000.00" && row[5] == "成功";
    EXPECT_TRUE(listed) << r.snap["lists"]["ListView_kehuchurujin"].dump();
    EXPECT_EQ(countLines(r.log, "=>储户入金50000.00元,盈亏:"), 1u);
    EXPECT_TRUE(has(r.soundsAfterEvents, "churujin.wav"));
    std::size_t atGateway = 0;
    for (const auto& s : r.sms)
        atGateway += s["message"].get<std::string>().rfind("储户入金50000.00元,盈亏:", 0) == 0;
    EXPECT_EQ(atGateway, 1u) << r.sms.dump();

    const json& labels = r.snap["labels"];
    // The labels are compared with fixed positions of the simulator's totals. The size check keeps
    // the indexes up to 10 in range.
    const auto t = r.state["funds"]["totals"].get<std::vector<double>>();
    ASSERT_EQ(t.size(), 13u);
    EXPECT_EQ(labels["Label_kehuzongzijin"], whole(t[7]) + "元");
    // The sign is flipped: with t[9]=100 and t[10]=-30 the label must read "-70".
    EXPECT_EQ(labels["zongyingkui"], whole(-t[9] - t[10]));
    EXPECT_EQ(labels["Label_jinriyeji"], whole(t[4] * 0.6666) + "元");
    EXPECT_EQ(labels["Label_rujingongji"], r.state["transfers"]["deposits"]);
    EXPECT_EQ(labels["Label_chujingongji"], r.state["transfers"]["withdrawals"]);
    const json& report = r.state["report"];
    EXPECT_EQ(labels["L_benyuelishishouxufei"], report["L_benyuelishishouxufei"]);
    EXPECT_EQ(labels["L_benyuelishizongyingkui"], report["L_benyuelishizongyingkui"]);
    // The month's fees are the report's fees plus today's t[4]. Here the month's figure rounds
    // (1000 fees gives 666.6, shown as "667元") while today's figure uses whole, which would
    // truncate.
    const double fees = report["fees"].get<double>() + t[4];
    EXPECT_EQ(labels["Label_benyueshouxufei"], whole(fees) + "元");
    char yeji[32];
    std::snprintf(yeji, sizeof yeji, "%.0f元", fees * 0.6666);
    EXPECT_EQ(labels["Label_benyueyeji"], yeji);
    EXPECT_EQ(labels["Label_benyuezongyingkui"],
              whole(-t[9] - report["plSum"].get<double>() - t[10]) + "元");
}

}  // namespace
}  // namespace vantrell::e2e
