/*
 * Tests MonitoringStart and the worker schedule. It covers splitting the login address into scheme
 * and host, cancelling a start stuck on a hanging surface page, a failed start that logs and calls
 * its failure callback, and the order of kTaskCatalogue. A full start must read the session id
 * from the surface page, then poll every task with it in the task's answer encoding.
 */
#include "core/collect/session.h"

#include <atomic>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"
#include "core/collect/task_catalogue.h"
#include "support/loopback_server.h"
#include "support/recording_logger.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;

// Every request points at port 1 on loopback and every answer is dropped, so the engine never
// produces a result.
struct NoTasks : TaskTable {
    TaskRequest buildTaskRequest(int, const std::string&) override {
        return {"http://127.0.0.1:1/", {}};
    }
    std::optional<TaskResult> parseAnswer(int, std::string_view) override { return std::nullopt; }
};

// A start of monitoring with an engine that has no tasks, logging into lines.
struct StartRig {
    // Members are built in declaration order, so the tasks and the queue exist before the engine,
    // and the engine and the logger exist before start, which is built from them. They are
    // destroyed in reverse order, so start goes first.
    NoTasks tasks;
    MainThreadQueue queue;
    CollectEngine engine{tasks, queue, [](int, TaskResult) {}};
    testing::RecordingLogger logger;
    MonitoringStart start{engine, logger};
};

TEST(Session, BackOfficeFromLoginAddress) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
    };
    const Case cases[] = {
        {"http://10.1.2.3:2322/member/logon.jsp", "http", "10.1.2.3:2322"},
        {"http://host.example", "http", ""},
        {"http://", "http", ""},
        {"", "http", ""},
        {"https://bo.example:8443/member/logon.jsp", "https", "bo.example:8443"},
    };
    for (const auto& c : cases) {
        const BackOffice bo = backOfficeFromLoginUrl(c.url);
        EXPECT_EQ(bo.scheme, c.scheme) << c.url;
        EXPECT_EQ(bo.host, c.host) << c.url;
    }
}

TEST(Session, CloseStopsASurfacePageRequestThatHangs) {
    testing::LoopbackServer srv;
    std::atomic<bool> release{false};
    srv.server().Get("/member/common/surface/index.jsp",
                     [&](const httplib::Request&, httplib::Response& res) {
                         // Holds the surface page for up to 3000 × 10 ms = 30 s, far longer than
                         // the 5 s the close may take.
                         for (int i = 0; i < 3000 && !release; ++i)
                             std::this_thread::sleep_for(10ms);
                         res.set_content("var AUsessionId='x';", "text/html");
                     });
    srv.start();
    StartRig rig;
    rig.engine.setRunning(true);
    bool failed = false;
    rig.start.start(BackOffice{"http", srv.hostPort()}, "DWRSESSIONID=a", [&] { failed = true; });
    // Gives the start time to reach the hanging request before the close begins.
    std::this_thread::sleep_for(200ms);
    const auto t0 = std::chrono::steady_clock::now();
    rig.engine.shutdown(1s);
    rig.start.cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(failed);  // a close is not a failed start
    // Lets the handler return so the server can stop when the test ends.
    release = true;
}

TEST(Session, FailedStartLogsWhyAndHandsControlBack) {
    StartRig rig;
    rig.engine.setRunning(true);
    std::atomic<bool> failed{false};
    rig.start.start(BackOffice{"http", "127.0.0.1:1"}, "DWRSESSIONID=a", [&] { failed = true; });
    // Waits for the start to finish, so the flag and the log are read only after it is done.
    rig.start.join();
    EXPECT_TRUE(failed);
    ASSERT_EQ(rig.logger.lines().size(), 1u);
    EXPECT_NE(rig.logger.lines()[0].find("启动失败"), std::string::npos);
}

// The nine workers in the order they are created: task, pause and answer encoding.
TEST(WorkerSchedule, NineTasksInOrderWithTheirPauseAndEncoding) {
    using std::chrono::milliseconds;
    constexpr milliseconds kSecond(1000), k30Minutes(30 * 60 * 1000), k60Minutes(60 * 60 * 1000);
    constexpr auto kGb = AnswerEncoding::Gb18030, kUtf8 = AnswerEncoding::Utf8;
    struct Row {
        const char* task;
        int index;
        milliseconds pause;
        AnswerEncoding encoding;
    };
    const Row expected[] = {
        {"accounts", 20, k30Minutes, kGb},
        {"position summary", 1, kSecond, kUtf8},
        {"position details", 6, kSecond, kUtf8},
        {"exposure", 5, kSecond, kUtf8},
        {"quotes", 22, kSecond, kGb},
        {"on-line customers", 0, kSecond, kUtf8},
        {"transfers", 23, kSecond, kGb},
        {"month history", 30, k60Minutes, kGb},
        {"customer funds", 10, kSecond, kGb},
    };
    // The catalogue must list exactly these nine workers, in this order, with these task indices,
    // pauses and encodings.
    ASSERT_EQ(kTaskCatalogue.size(), std::size(expected));
    for (std::size_t i = 0; i < kTaskCatalogue.size(); ++i) {
        EXPECT_EQ(taskIndex(kTaskCatalogue[i].task), expected[i].index) << expected[i].task;
        EXPECT_EQ(kTaskCatalogue[i].pause, expected[i].pause) << expected[i].task;
        EXPECT_EQ(kTaskCatalogue[i].answerEncoding, expected[i].encoding) << expected[i].task;
    }
}

// Every task's answers as its parser sees them, by task.
struct RecordingTasks : TaskTable {
    // Each task is sent to /task/<index> with the body AUsessionId=<id>. Every decoded answer is
    // recorded under the mutex, because workers run on their own threads. No result is returned.
    explicit RecordingTasks(std::string host) : host(std::move(host)) {}
    TaskRequest buildTaskRequest(int index, const std::string& aid) override {
        return {"http://" + host + "/task/" + std::to_string(index), {"AUsessionId=" + aid}};
    }
    std::optional<TaskResult> parseAnswer(int index, std::string_view page) override {
        std::lock_guard lock(m);
        seen[index].emplace_back(page);
        return std::nullopt;
    }
    std::size_t polls(int index) {
        std::lock_guard lock(m);
        return seen[index].size();
    }
    std::string host;
    std::mutex m;
    std::map<int, std::vector<std::string>> seen;
};

// A started monitor against a back office: every task is polled with the session id, decoded
// in its encoding, and the 30- and 60-minute tasks wait while the others poll again.
TEST(WorkerSchedule, StartedMonitorPollsEveryTaskInItsEncoding) {
    const std::string place = "泰安";
    // The same text in both encodings: each reading recovers exactly one of them.
    const std::string body = place + "|" + utf8ToGb18030(place);
    testing::LoopbackServer srv;
    std::mutex bodiesMutex;
    std::vector<std::string> sent;
    srv.server().Get("/member/common/surface/index.jsp",
                     [](const httplib::Request&, httplib::Response& res) {
                         // The session id that the start must find in the surface page and pass to
                         // every task request.
                         res.set_content("var AUsessionId='S77';", "text/html");
                     });
    srv.server().Post(R"(/task/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(bodiesMutex);
            sent.push_back(req.body);
        }
        res.set_content(body, "text/html");
    });
    srv.start();
    RecordingTasks tasks(srv.hostPort());
    MainThreadQueue queue;
    CollectEngine engine{tasks, queue, [](int, TaskResult) {}};
    testing::RecordingLogger logger;
    MonitoringStart start{engine, logger};
    engine.setRunning(true);
    start.start(BackOffice{"http", srv.hostPort()}, "DWRSESSIONID=a", [] {});

    // The one-second tasks. Waiting until each has three polls, with a 30 s limit, proves that
    // they poll again while tasks 20 and 30 wait out their longer pauses.
    const int fast[] = {1, 6, 5, 22, 0, 23, 10};
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    const auto fastPolledThrice = [&] {
        for (int index : fast)
            if (tasks.polls(index) < 3) return false;
        return true;
    };
    while (!fastPolledThrice() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    // The workers are stopped before any assertion fails, so none outlive the test.
    EXPECT_TRUE(engine.shutdown(5s));
    start.cancel();
    ASSERT_TRUE(fastPolledThrice());

    EXPECT_EQ(tasks.polls(20), 1u) << "accounts wait 30 minutes";
    EXPECT_EQ(tasks.polls(30), 1u) << "month history waits 60 minutes";
    std::lock_guard lock(tasks.m);
    for (const auto& w : kTaskCatalogue) {
        const int index = taskIndex(w.task);
        ASSERT_FALSE(tasks.seen[index].empty()) << index;
        const std::string& con = tasks.seen[index].front();
        // place.size() is the length of the UTF-8 bytes. A GB18030 task must recover the text
        // after the separator, and a UTF-8 task the text before it.
        if (w.answerEncoding == AnswerEncoding::Gb18030)
            EXPECT_EQ(con.substr(con.size() - place.size() - 1), "|" + place) << index;
        else
            EXPECT_EQ(con.substr(0, place.size() + 1), place + "|") << index;
    }
    std::lock_guard sentLock(bodiesMutex);
    // Every task request must carry the session id read from the surface page.
    for (const auto& b : sent) EXPECT_EQ(b, "AUsessionId=S77");
}

}  // namespace
}  // namespace vantrell
