#include <fstream>
#include <future>
#include <regex>

#include <gtest/gtest.h>
#include <signal.h>

#include "core/base/clock.h"
#include "core/collect/task_catalogue.h"
#include "core/collect/task_requests.h"
#include "core/net/http_client.h"
#include "e2e/e2e_harness.h"
#include "e2e/start_check.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;

// The body with the value of its "rand=" line (the poll's Unix second) replaced by rand.
std::string withRand(const std::string& body, const std::string& rand) {
    static const std::regex line("(^|&)rand=[0-9]*");
    return std::regex_replace(body, line, "$1rand=" + rand);
}

// The value of the body's "rand=" line; empty when it has none.
std::string randOf(const std::string& body) {
    static const std::regex line("(^|&)rand=([0-9]*)");
    std::smatch m;
    return std::regex_search(body, m, line) ? m[2].str() : std::string();
}

TEST(E2eStart, PollsTheNineTasksWithTheSessionCookieAndId) {
    checkStartPollsTheNineTasks({"vantrell-headless"});
}

// The headless program is the core alone: a server needs no Qt library to run it.
TEST(E2eStart, HeadlessProgramLinksNoQt) {
    const std::string program = std::string(VANTRELL_BIN_DIR) + "/vantrell-headless";
    FILE* pipe = popen(("ldd '" + program + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string libs;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe)) libs += buf;
    ASSERT_EQ(pclose(pipe), 0) << libs;
    EXPECT_NE(libs.find("libcurl"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("libQt"), std::string::npos) << libs;
}

// Every request that reaches the back office is the one the request builder makes for its task
// (the poll's own second in "rand=", the day of the run in the dates), posted as joinParams
// makes the body: nothing added, dropped or re-encoded on the way.
TEST(E2eStart, PostsTheRequestsTheBuilderMakes) {
    Sim sim;
    const std::string cookie = sim.login();
    const std::string aid = sim.sessionId(cookie);
    ASSERT_FALSE(aid.empty());
    const LocalDateTime before = Clock::instance().now();
    MonitorOptions o;
    o.runFor = 3;
    Monitor monitor(sim, cookie, o);
    const Exit exit = monitor.wait();
    const LocalDateTime after = Clock::instance().now();
    ASSERT_TRUE(exit.exited);
    ASSERT_EQ(exit.status, 0) << monitor.err();

    for (const TaskInfo& task : kTaskCatalogue) {
        const int index = taskIndex(task.task);
        SCOPED_TRACE("task " + std::to_string(index));
        // The run may cross midnight: a request is built either at its start or at its end.
        const TaskRequest first = buildTaskRequest(index, "http", sim.hostPort(), aid, before);
        const TaskRequest last = buildTaskRequest(index, "http", sim.hostPort(), aid, after);
        const auto requests = sim.requests(taskPaths().at(index));
        ASSERT_FALSE(requests.empty());
        for (const auto& r : requests) {
            const std::string query = r["query"].get<std::string>();
            const std::string url =
                sim.url() + r["path"].get<std::string>() + (query.empty() ? "" : "?" + query);
            const std::string body = r["body"].get<std::string>();
            EXPECT_EQ(r["method"], "POST");
            EXPECT_EQ(r["contentType"], "application/x-www-form-urlencoded");
            EXPECT_TRUE(url == first.url || url == last.url) << url;
            const std::string rand = randOf(body);
            if (!rand.empty()) {
                const long long second = std::stoll(rand);
                EXPECT_GE(second, unixSecondsAsUtc(before));
                EXPECT_LE(second, unixSecondsAsUtc(after));
            }
            const std::string fromFirst = withRand(joinParams(first.params), rand);
            const std::string fromLast = withRand(joinParams(last.params), rand);
            EXPECT_TRUE(body == fromFirst || body == fromLast)
                << "posted:   " << body << "\nexpected: " << fromFirst;
        }
    }
}

TEST(E2eStart, RefusesACookieWithoutTheSession) {
    TempDir dir;
    writePrivateFile(dir.path() / "cookie.txt", "JSESSIONID=abc123\n");
    std::ofstream(dir.path() / "config.ini")
        << "[config]\nloginurl=http://127.0.0.1:9/member/logon.jsp\n";
    const Exit exit =
        runMonitor({"--headless", "--cookie-file", (dir.path() / "cookie.txt").string(), "--config",
                    (dir.path() / "config.ini").string(), "--run-for", "5"},
                   dir.path(), 5s);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 2);
    EXPECT_NE(readFile(dir.path() / "err.txt").find("请先登录"), std::string::npos);
    EXPECT_EQ(readFile(dir.path() / "out.txt").find("启动开始"), std::string::npos);
}

// The session cookie is a secret: a cookie file that the group or other users can read is
// refused before anything starts, with the remedy in the message.
TEST(E2eStart, RefusesACookieFileOthersCanRead) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        fs::perms mode;
    } cases[] = {
        {"world readable 0644", fs::perms(0644)},
        {"group readable 0640", fs::perms(0640)},
        {"others readable 0604", fs::perms(0604)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path cookie = dir.path() / "cookie.txt";
        writePrivateFile(cookie, "DWRSESSIONID=abc; JSESSIONID=def\n");
        fs::permissions(cookie, c.mode);
        std::ofstream(dir.path() / "config.ini")
            << "[config]\nloginurl=http://127.0.0.1:9/member/logon.jsp\n";
        const Exit exit = runMonitor({"--cookie-file", cookie.string(), "--config",
                                      (dir.path() / "config.ini").string(), "--run-for", "5"},
                                     dir.path(), 5s);
        EXPECT_TRUE(exit.exited);
        EXPECT_EQ(exit.status, 64);
        const std::string err = readFile(dir.path() / "err.txt");
        EXPECT_NE(err.find("can be read by other users"), std::string::npos) << err;
        EXPECT_NE(err.find("chmod 600 " + cookie.string()), std::string::npos) << err;
        EXPECT_EQ(err.find("abc"), std::string::npos) << "the cookie's value on standard error";
        EXPECT_EQ(readFile(dir.path() / "out.txt").find("启动开始"), std::string::npos);
    }
}

// A back office that cannot be reached at the start (a boot before the network is up) is tried
// again by the monitor itself, each wait logged, until it answers; the monitor does not end.
TEST(E2eStart, AFailedStartIsTriedAgainUntilTheBackOfficeAnswers) {
    Sim sim;
    const std::string cookie = sim.login();
    const std::string surface = "/member/common/surface/index.jsp";
    sim.fault(surface, "close");
    MonitorOptions o;
    o.runFor = 60;
    Monitor monitor(sim, cookie, o);
    ASSERT_TRUE(monitor.waitForLog("启动失败,5秒后重试", 10s)) << monitor.out();
    ASSERT_TRUE(monitor.waitForLog("启动失败,10秒后重试", 15s)) << monitor.out();
    sim.fault(surface, "off");
    EXPECT_TRUE(monitor.waitForLog("aid=", 20s)) << monitor.out();
    const Exit e = monitor.stop(SIGTERM, 10s);
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.status, 0) << monitor.err();
    const auto lines = monitor.logLines();
    EXPECT_EQ(countLines(lines, "启动失败:无法打开后台首页"), 2u) << monitor.out();
    EXPECT_EQ(countLines(lines, "启动开始..."), 3u) << monitor.out();
}

// Close with polls in flight: half the cycles with one task's answers held back (the product's
// 30-second time-out, so the poll is surely in flight), every cycle a different run length.
TEST(E2eShutdown, FiftyStartCloseCyclesEndCleanlyWithPollsInFlight) {
    Sim sim;
    const std::string cookie = sim.login();
    constexpr int kCycles = 50;
    constexpr int kParallel = 5;
    auto cycle = [&](int i) {
        MonitorOptions o;
        o.runFor = 0.5 + (i % 5) * 0.25;
        o.timeoutMs = static_cast<long>(Timeouts{}.idle.count());
        Monitor monitor(sim, cookie, o);
        const Exit e = monitor.wait(5s);
        std::string why;
        if (!e.exited)
            why = "did not end";
        else if (e.status != 0)
            why = "status " + std::to_string(e.status) + ": " + monitor.err();
        else if (!monitor.err().empty())
            why = monitor.err();
        else if (e.seconds > (o.runFor + 3.0) * slowdown())
            why = "took " + std::to_string(e.seconds) + " s";
        return why;
    };
    for (int first = 0; first < kCycles; first += kParallel) {
        // The held answers of the quote page: on for the even batches, off for the odd ones.
        sim.fault(taskPaths().at(22), (first / kParallel) % 2 == 0 ? "hang" : "off");
        std::vector<std::future<std::string>> runs;
        for (int i = first; i < first + kParallel; ++i)
            runs.push_back(std::async(std::launch::async, cycle, i));
        for (int i = 0; i < kParallel; ++i) {
            const std::string why = runs[i].get();
            EXPECT_TRUE(why.empty()) << "cycle " << first + i << ": " << why;
        }
    }
    sim.fault("*", "off");
    EXPECT_GT(sim.count(taskPaths().at(22)), 0u);
}

}  // namespace
}  // namespace vantrell::e2e
