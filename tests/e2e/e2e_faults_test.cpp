#include <algorithm>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "core/journal/sqlite_store.h"
#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;
using nlohmann::json;

// What a fault spoils and how the case sees the recovery in the snapshot.
struct Target {
    std::string endpoint;                      // path given to the fault control
    std::string task;                          // task name in the log, empty: not a poll
    json event;                                // changes the figures during the fault
    std::function<bool(const json&)> updated;  // the snapshot shows the change
};

bool listHas(const json& snap, const std::string& list, const std::string& text) {
    if (!snap.contains("lists") || !snap["lists"].contains(list)) return false;
    return snap["lists"][list].dump().find(text) != std::string::npos;
}

Target quote() {
    return {taskPaths().at(22),
            "行情",
            {{"event", "price"}, {"price", 3800}, {"high", 3900}, {"low", 3600}},
            [](const json& s) { return s["labels"].value("xianjia", "") == "3800"; }};
}
Target online() {
    return {taskPaths().at(0),
            "在线客户",
            {{"event", "login"}, {"name", "恢复后"}, {"traderid", "163199101"}, {"ip", "1.2.3.4"}},
            [](const json& s) { return listHas(s, "ListView_zaixianjiankong", "恢复后"); }};
}
Target details() {
    return {taskPaths().at(6),
            "持仓明细",
            {{"event", "position"},
             {"name", "恢复后"},
             {"qty", 3},
             {"size", 15},
             {"dir", "买"},
             {"price", 3713}},
            [](const json& s) { return listHas(s, "ListView_chicangmingxi", "恢复后"); }};
}
// The IP-location service: a login from 泰安 during the fault, located once it answers.
Target ipService() {
    return {
        "/api.php",
        "",
        {{"event", "login"}, {"name", "泰安客"}, {"traderid", "163199102"}, {"ip", "60.216.7.7"}},
        [](const json& s) { return listHas(s, "ListView_zaixianjiankong", "泰安"); }};
}
// The SMS gateway: a deposit above the threshold during the fault, and one after it.
Target smsGateway() {
    return {"/sdkproxy/sendsms.action",
            "",
            {{"event", "transfer"},
             {"name", "储户甲"},
             {"amount", 60000},
             {"type", "入金"},
             {"status", "成功"}},
            [](const json& s) { return s["sms"].dump().find("储户乙") != std::string::npos; }};
}

struct FaultCase {
    std::string name;
    std::string mode;  // the sim's fault mode; "stop" stops the whole simulator
    Target target;
    std::string line;           // the one log line the fault gives (part of it); empty: not checked
    bool blinds = true;         // the desk is told of one interruption and its recovery
    std::size_t lineCount = 1;  // how many times line shows after the fault begins
};

// The texts of the interruptions and recoveries that reached the json robot and the SMS gateway.
std::vector<std::string> healthTexts(const json& received, const char* field) {
    std::vector<std::string> out;
    for (const json& m : received) {
        const std::string text = m.value(field, "");
        if (text.find("监控中断:") != std::string::npos ||
            text.find("监控已恢复:") != std::string::npos)
            out.push_back(text);
    }
    return out;
}

// One interruption and its recovery on every channel, or nothing at all.
void checkHealthAlarms(const FaultCase& c, const Sim& sim, const std::filesystem::path& journal,
                       std::vector<std::string>& bad) {
    const std::size_t want = c.blinds ? 2 : 0;
    const auto robot = healthTexts(sim.get("/sim/webhooks"), "text");
    if (robot.size() != want)
        bad.push_back(std::to_string(robot.size()) +
                      " health messages at the robot: " + json(robot).dump());
    else if (want && (!robot[0].starts_with("监控中断:") || !robot[1].starts_with("监控已恢复:")))
        bad.push_back("health messages out of order: " + json(robot).dump());
    // The gateway is the simulator: a stopped one may miss the interruption's SMS, never the
    // recovery's.
    const std::size_t fewestSms = c.mode == "stop" ? want / 2 : want;
    const auto sms = healthTexts(sim.sms(), "message");
    if (sms.size() < fewestSms || sms.size() > want)
        bad.push_back(std::to_string(sms.size()) + " health SMS: " + json(sms).dump());
    std::size_t rows = 0;
    for (const JournalRow& row : SqliteStore(journal).rows({})) {
        if (row.kind != "zhongduan") continue;
        ++rows;
        if (row.lastAt <= row.at) bad.push_back("interruption row not ended: " + row.text);
    }
    if (rows != want / 2) bad.push_back(std::to_string(rows) + " interruption rows");
}

// The log without the interruption lines, which name the failures again.
std::vector<std::string> withoutHealthLines(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& l) {
        return l.find("监控中断:") != std::string::npos ||
               l.find("监控已恢复:") != std::string::npos;
    });
    return lines;
}

// Runs one case; returns every finding, empty when it passed.
std::vector<std::string> runCase(const FaultCase& c) {
    std::vector<std::string> bad;
    Sim sim;
    const std::string cookie = sim.login();
    TempDir dir("e2e-fault");
    const auto journal = dir.path() / "journal.sqlite";
    MonitorOptions o;
    o.runFor = 9;
    o.timeoutMs = 700;
    o.journal = journal.string();
    // Blind after one second of failures, told to a robot and by SMS.
    o.sections = "[health]\nblindafter=1\n[webhook1]\nurl=" + sim.url() +
                 "/robot/json\nkind=json\nkinds=zhongduan\non=1\n";
    Monitor monitor(sim, cookie, o);
    const auto& t = c.target;
    if (!monitor.waitForLog("aid=", 5s)) bad.push_back("no start: " + monitor.out());
    auto counts = [&] {
        std::map<std::string, std::size_t> n;
        for (const int task : {0, 1, 5, 6, 10, 22, 23})
            n[taskPaths().at(task)] = sim.count(taskPaths().at(task));
        return n;
    };
    // The fault comes once every watched task has been answered: a start slowed by a busy
    // machine is not taken for the fault's doing.
    waitUntil(
        [&] {
            for (const auto& [path, n] : counts())
                if (n < 2) return false;
            return true;
        },
        6s);
    const std::size_t linesBefore = monitor.logLines().size();
    if (c.mode == "stop")
        sim.stop();
    else
        sim.fault(t.endpoint, c.mode);
    const auto before = c.mode == "stop" ? std::map<std::string, std::size_t>{} : counts();
    // The change comes during the fault: the figures may show it only after the recovery.
    if (c.mode != "stop") sim.event(t.event);
    std::this_thread::sleep_for(scaled(3000ms));
    if (c.mode == "stop") {
        sim.resume();
        sim.event(t.event);
    }
    const auto during = counts();
    if (c.mode != "stop") sim.fault(t.endpoint, "off");
    if (t.endpoint == "/sdkproxy/sendsms.action")
        sim.event({{"event", "transfer"},
                   {"name", "储户乙"},
                   {"amount", 70000},
                   {"type", "入金"},
                   {"status", "成功"}});

    const Exit e = monitor.wait(4s);
    if (!e.exited)
        bad.push_back("did not end at --run-for");
    else if (e.status != 0)
        bad.push_back("exit status " + std::to_string(e.status) + " " + monitor.err());

    for (const auto& [path, n] : before) {
        if (path == t.endpoint) continue;
        if (during.at(path) <= n) bad.push_back("stopped polling " + path);
    }
    checkHealthAlarms(c, sim, journal, bad);
    auto all = monitor.logLines();
    all.erase(all.begin(),
              all.begin() + static_cast<std::ptrdiff_t>(std::min(linesBefore, all.size())));
    const auto lines = withoutHealthLines(std::move(all));
    const bool readAnyway = c.mode == "wrongenc";
    const std::size_t n = countLines(lines, c.line);
    if (!c.line.empty() && n != c.lineCount)
        bad.push_back(std::to_string(n) + " lines with \"" + c.line + "\"");
    if (!t.task.empty()) {
        const std::size_t failed = countLines(lines, "采集失败");
        const std::size_t want =
            c.mode == "stop" ? failed : (c.mode == "login" || readAnyway ? 0 : 1);
        if (failed != want) bad.push_back(std::to_string(failed) + " 采集失败 lines");
        const std::size_t recovered = countLines(lines, t.task + "采集已恢复");
        if (c.mode != "stop" && recovered != (readAnyway ? 0u : 1u))
            bad.push_back(std::to_string(recovered) + " recovery lines");
    }
    const json snap = monitor.snapshot();
    // A row keeps the name it came with: one read in the wrong encoding stays garbled.
    const bool updated =
        readAnyway ? listHas(snap, "ListView_zaixianjiankong", "163199101") : t.updated(snap);
    if (!updated) bad.push_back("figures not updated after the fault");
    if (!bad.empty()) bad.push_back("log:\n" + monitor.out());
    return bad;
}

TEST(E2eFaults, EveryFaultIsSurvivedToldOnceAndRecoveredFrom) {
    const std::vector<FaultCase> cases = {
        {"back office closes the connection", "close", quote(), "行情采集失败:"},
        {"back office HTTP 500", "500", details(), "持仓明细采集失败:"},
        {"back office hangs past the read time-out", "hang", quote(), "行情采集失败:"},
        {"back office sends garbage bytes (HTML task)", "garbage", quote(), "行情采集失败:"},
        {"back office sends garbage bytes (JSON task)", "garbage", online(), "在线客户采集失败:"},
        {"back office truncates the page", "truncate", quote(), "行情采集失败:"},
        // Read with U+FFFD for the bad bytes: no failure, the figures go on.
        {"back office answers in the wrong encoding", "wrongenc", online(), "", false},
        {"back office answers with its login page", "login", details(), "会话已过期，请重新登录"},
        // The monitor keeps its session: no second start.
        {"back office stops answering altogether", "stop", quote(), "aid=", true, 0},
        {"IP service down", "close", ipService(), "", false},
        {"IP service hangs", "hang", ipService(), "", false},
        {"IP service sends garbage", "garbage", ipService(), "", false},
        {"SMS gateway down", "close", smsGateway(), "短信发送失败: ", false},
        {"SMS gateway hangs", "hang", smsGateway(), "短信发送失败: ", false},
        {"SMS gateway error answer", "500", smsGateway(), "短信发送失败: ", false},
    };
    // In waves, so that the cases' monitors do not starve one another past the time-out.
    constexpr std::size_t kWave = 8;
    for (std::size_t first = 0; first < cases.size(); first += kWave) {
        std::vector<std::future<std::vector<std::string>>> runs;
        const std::size_t end = std::min(first + kWave, cases.size());
        for (std::size_t i = first; i < end; ++i)
            runs.push_back(std::async(std::launch::async, runCase, cases[i]));
        for (std::size_t i = first; i < end; ++i) {
            for (const auto& finding : runs[i - first].get())
                ADD_FAILURE() << cases[i].name << ": " << finding;
        }
    }
}

}  // namespace
}  // namespace vantrell::e2e
