#include "core/collect/session.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/collect/cookie_text.h"
#include "support/loopback_server.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;

struct Lines : Logger {
    void log(const std::string& s) override {
        std::lock_guard lock(m);
        lines.push_back(s);
    }
    std::mutex m;
    std::vector<std::string> lines;
};

struct NoTasks : TaskTable {
    PollRequest buildTaskRequest(int, const std::string&) override {
        return {"http://127.0.0.1:1/", {}};
    }
    std::optional<PollResult> parseAnswer(int, std::string_view) override { return std::nullopt; }
};

// A start of monitoring with an engine that has no tasks, logging into lines.
struct StartRig {
    NoTasks tasks;
    MainThreadQueue queue;
    CollectEngine engine{tasks, queue, [](int, std::unique_ptr<PollRecord>) {}};
    Lines logger;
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

TEST(Session, CookieValuesAreMaskedInTheLog) {
    EXPECT_EQ(maskCookie("DWRSESSIONID=abc; JSESSIONID=def"), "DWRSESSIONID=***; JSESSIONID=***");
    EXPECT_EQ(maskCookie("a=1;b;  c=x=y"), "a=***; b; c=***");
    EXPECT_EQ(maskCookie(""), "");
}

TEST(Session, CloseStopsASurfacePageRequestThatHangs) {
    testing::LoopbackServer srv;
    std::atomic<bool> release{false};
    srv.server().Get("/member/common/surface/index.jsp",
                     [&](const httplib::Request&, httplib::Response& res) {
                         for (int i = 0; i < 3000 && !release; ++i)
                             std::this_thread::sleep_for(10ms);
                         res.set_content("var AUsessionId='x';", "text/html");
                     });
    srv.start();
    StartRig rig;
    rig.engine.setRunning(true);
    bool failed = false;
    rig.start.start(BackOffice{"http", srv.hostPort()}, "DWRSESSIONID=a", [&] { failed = true; });
    std::this_thread::sleep_for(200ms);
    const auto t0 = std::chrono::steady_clock::now();
    rig.engine.shutdown(1s);
    rig.start.cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(failed);  // a close is not a failed start
    release = true;
}

TEST(Session, FailedStartLogsWhyAndHandsControlBack) {
    StartRig rig;
    rig.engine.setRunning(true);
    std::atomic<bool> failed{false};
    rig.start.start(BackOffice{"http", "127.0.0.1:1"}, "DWRSESSIONID=a", [&] { failed = true; });
    rig.start.join();
    EXPECT_TRUE(failed);
    ASSERT_EQ(rig.logger.lines.size(), 1u);
    EXPECT_NE(rig.logger.lines[0].find("启动失败"), std::string::npos);
}

}  // namespace
}  // namespace vantrell
