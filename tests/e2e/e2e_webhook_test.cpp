/*
 * Configures four webhooks, one of each kind, pointing at the simulator's robot endpoints, runs
 * the monitor for 7 seconds with a SQLite journal, and sends a big position and a deposit once the
 * funds list has rows. The robots' received messages are then checked: each text once per kind, at
 * its expected offset, with the json kind tagged by alarm kind and only dingtalk and feishu
 * signed. The journal must record a "sent" outcome for all four webhooks on each position and
 * deposit alarm.
 */
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "core/journal/sqlite_store.h"
#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;
using nlohmann::json;

// One webhook of each kind at the simulator's robots, the signed ones with a secret: a big
// position and a large deposit reach all four with their texts, and the journal keeps each
// send's outcome with the alarm.
TEST(E2eWebhooks, AScriptedDepositAndABigPositionReachEveryRobot) {
    TempDir dir("e2e-webhooks");
    const auto journal = dir.path() / "journal.sqlite";
    Sim sim;
    std::string sections;
    const char* kinds[] = {"wecom", "dingtalk", "feishu", "json"};
    for (int i = 0; i < 4; ++i) {
        const std::string kind = kinds[i];
        // For i = 1 this adds "[webhook2]", url=<sim>/robot/dingtalk?access_token=t1,
        // kind=dingtalk, kinds=chicang,churujin, on=1 and secret=SECe2edingtalk; the section
        // numbers 1 to 4 are the names looked for in the journal's results.
        sections += "[webhook" + std::to_string(i + 1) + "]\n" + "url=" + sim.url() + "/robot/" +
                    kind + "?access_token=t" + std::to_string(i) + "\nkind=" + kind +
                    "\nkinds=chicang,churujin\non=1\n" +
                    (kind == "dingtalk" || kind == "feishu" ? "secret=SECe2e" + kind + "\n" : "");
    }
    MonitorOptions o;
    o.runFor = 7;
    o.sections = sections;
    o.journal = journal.string();
    Monitor monitor(sim, sim.login(), o);
    // The events are sent only after the funds list has rows, so the deposit arrives after the
    // list is first filled.
    ASSERT_TRUE(waitUntil(
        [&] {
            const json s = monitor.snapshot();
            return s.contains("lists") && !s["lists"]["ListView_kehuzijinchaxun"].empty();
        },
        5s));
    sim.event({{"event", "position"},
               {"name", "泰安客"},
               {"qty", 20},
               {"size", 15},
               {"dir", "买"},
               {"price", 3713}});
    sim.event(depositNow());
    // No bound is given: the run ends by itself when runFor's 7 seconds are up.
    const Exit exit = monitor.wait();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 0) << monitor.err();

    const json received = sim.get("/sim/webhooks");
    // Nineteen characters of date and time plus a space: 20 characters, which is why the alarm
    // text of the stamped kinds must start at offset 20.
    const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
    for (const std::string kind : kinds) {
        for (const std::string want :
             {"有数量超过10的客户泰安客[买现货白银15kg20]", "储户入金50000.00元,盈亏:"}) {
            SCOPED_TRACE(kind + ": " + want);
            std::size_t found = 0;
            for (const json& m : received) {
                if (m["kind"] != kind) continue;
                // Every message of the kind must have been accepted, including those that carry
                // the other alarm.
                EXPECT_TRUE(m["ok"].get<bool>()) << m.dump();
                const std::string text = m["text"];
                const auto at = text.find(want);
                if (at == std::string::npos) continue;
                ++found;
                if (kind == "json") {
                    EXPECT_EQ(at, 0u) << text;
                    // A text starting with 储户 is the deposit alarm, tagged churujin; the position
                    // alarm is tagged chicang.
                    EXPECT_EQ(m["body"]["kind"], want.starts_with("储户") ? "churujin" : "chicang");
                } else {
                    EXPECT_EQ(at, 20u) << text;
                    EXPECT_TRUE(std::regex_match(text.substr(0, 20), stamped)) << text;
                }
            }
            // Exactly one: a missing message or a repeated send both fail.
            EXPECT_EQ(found, 1u) << received.dump(1);
        }
    }
    for (const json& m : received)
        EXPECT_EQ(m["signed"], m["kind"] == "dingtalk" || m["kind"] == "feishu") << m.dump();
    EXPECT_EQ(monitor.out().find("群通知"), std::string::npos) << monitor.out();

    std::size_t kept = 0;
    for (const JournalRow& row : SqliteStore(journal).rows({})) {
        // Only position and deposit alarms are checked; kept >= 2 still allows further alarms of
        // these kinds.
        if (row.kind != "chicang" && row.kind != "churujin") continue;
        ++kept;
        for (int i = 1; i <= 4; ++i)
            EXPECT_NE(row.webhookResult.find("webhook" + std::to_string(i) + ": sent"),
                      std::string::npos)
                << row.text << ": " << row.webhookResult;
    }
    EXPECT_GE(kept, 2u);
}

}  // namespace
}  // namespace vantrell::e2e
