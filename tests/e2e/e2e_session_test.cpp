#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/journal/sqlite_store.h"
#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// Puts text in place of file at once (a rename), with the given rights, as an operator's
// script replaces the cookie file.
void replaceFile(const fs::path& file, const std::string& text, fs::perms rights) {
    const fs::path next = file.string() + ".next";
    writePrivateFile(next, text);
    fs::permissions(next, rights);
    fs::rename(next, file);
}

bool stale(const Monitor& monitor) {
    const json s = monitor.snapshot();
    return s.contains("stale") && s["stale"].get<bool>();
}

// An expired session does not end the headless monitor: its figures are marked stale, a cookie
// file it must not use (or one without a session) is refused with one line and changes nothing,
// and a file replaced with a fresh session brings the tasks back without a restart.
TEST(E2eSession, AReplacedCookieFileRenewsAnExpiredSession) {
    Sim sim;
    MonitorOptions o;
    o.runFor = 60;
    Monitor monitor(sim, sim.login(), o);
    ASSERT_TRUE(monitor.waitForLog("aid=")) << monitor.out();
    sim.event({{"event", "expire"}});
    ASSERT_TRUE(monitor.waitForLog("会话已过期，请重新登录")) << monitor.out();
    EXPECT_TRUE(waitUntil([&] { return stale(monitor); }, 5s)) << monitor.snapshot().dump();

    struct Refused {
        const char* name;
        std::string text;
        fs::perms rights;
        const char* logged;
    };
    const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
    const Refused refused[] = {
        {"readable by others", sim.login() + "\n", own | fs::perms::others_read,
         "会话文件不能使用"},
        {"without a session", "JSESSIONID=abc\n", own, "没有DWRSESSIONID"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const std::size_t before = countLines(monitor.logLines(), r.logged);
        replaceFile(monitor.cookieFile(), r.text, r.rights);
        EXPECT_TRUE(
            waitUntil([&] { return countLines(monitor.logLines(), r.logged) == before + 1; }, 5s))
            << monitor.out();
    }
    EXPECT_EQ(countLines(monitor.logLines(), "会话已更新"), 0u);
    EXPECT_TRUE(stale(monitor));

    const std::string fresh = sim.login();
    replaceFile(monitor.cookieFile(), fresh + "\n", own);
    ASSERT_TRUE(monitor.waitForLog("会话已更新")) << monitor.out();
    // The tasks answer again: the session is no longer expired.
    EXPECT_TRUE(waitUntil([&] { return !stale(monitor); }, 5s)) << monitor.snapshot().dump();
    EXPECT_EQ(countLines(monitor.logLines(), "会话已更新"), 1u);
    // One interruption for the whole expiry, and its end once the new session answers.
    EXPECT_TRUE(monitor.waitForLog("监控已恢复:会话已过期，请重新登录,中断")) << monitor.out();
    EXPECT_EQ(countLines(monitor.logLines(), "监控中断:会话已过期，请重新登录"), 1u);
    EXPECT_EQ(countLines(monitor.logLines(), "监控已恢复:"), 1u);

    const Exit exit = monitor.stop(SIGTERM, 10s);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 0) << monitor.err();
    // The cookie's values never reach the log.
    for (std::size_t eq = fresh.find('='); eq != std::string::npos; eq = fresh.find('=', eq + 1)) {
        const std::string value = fresh.substr(eq + 1, fresh.find(';', eq) - eq - 1);
        EXPECT_EQ(monitor.out().find(value), std::string::npos) << value;
    }
}

// Every stop of the headless monitor is told to the group chats once, with its reason, and
// neither journalled nor sent by SMS.
TEST(E2eSession, AStopIsToldToTheWebhooks) {
    struct Case {
        const char* name;
        bool bySignal;
        const char* reason;
    };
    const Case cases[] = {
        {"SIGTERM", true, "收到停止信号"},
        {"the end of --run-for", false, "运行时间已到"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        TempDir dir("e2e-stop-told");
        const auto journal = dir.path() / "journal.sqlite";
        MonitorOptions o;
        o.journal = journal.string();
        o.runFor = c.bySignal ? 60 : 4;
        o.sections = "[webhook1]\nurl=" + sim.url() + "/robot/json\nkind=json\non=1\n";
        Monitor monitor(sim, sim.login(), o);
        ASSERT_TRUE(monitor.waitForLog("aid=")) << monitor.out();
        const Exit exit = c.bySignal ? monitor.stop(SIGTERM, 10s) : monitor.wait(10s);
        EXPECT_TRUE(exit.exited);
        EXPECT_EQ(exit.status, 0) << monitor.err();
        std::size_t stops = 0;
        for (const json& m : sim.get("/sim/webhooks")) {
            const std::string text = m["text"];
            if (text.find("监控已停止:") == std::string::npos) continue;
            ++stops;
            EXPECT_EQ(text, std::string("监控已停止:") + c.reason);
            EXPECT_EQ(m["body"]["kind"], "zhongduan") << m.dump();
        }
        EXPECT_EQ(stops, 1u) << sim.get("/sim/webhooks").dump(1);
        for (const JournalRow& row : SqliteStore(journal).rows({}))
            EXPECT_EQ(row.text.find("监控已停止"), std::string::npos) << row.text;
        EXPECT_EQ(sim.sms().dump().find("监控已停止"), std::string::npos) << sim.sms().dump();
    }
}

}  // namespace
}  // namespace vantrell::e2e
