#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alerts/sms_gateway.h"
#include "core/collect/main_thread_queue.h"
#include "core/collect/task_catalogue.h"
#include "core/monitor/monitor_model.h"
#include "core/net/ip_location.h"
#include "core/runtime/monitor_runtime.h"
#include "support/doubles.h"
#include "support/loopback_server.h"
#include "support/recording_logger.h"
#include "support/recording_sound_player.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;

// A back office whose surface page names one session id per known JSESSIONID, answers an unknown
// one with a login page and "boom" with 500, and records the cookie and body of every task poll.
class SessionBackOffice {
  public:
    SessionBackOffice() {
        srv_.server().Get("/member/common/surface/index.jsp", [](const httplib::Request& req,
                                                                 httplib::Response& res) {
            const std::string cookie = req.get_header_value("Cookie");
            if (cookie.find("JSESSIONID=boom") != std::string::npos) {
                res.status = 500;
                return;
            }
            for (const char* known : {"old", "new"}) {
                if (cookie.find(std::string("JSESSIONID=") + known) != std::string::npos) {
                    res.set_content(std::string("var AUsessionId='aid-") + known + "';",
                                    "text/html");
                    return;
                }
            }
            res.set_content("<form><input type=password></form>", "text/html");
        });
        srv_.server().Post(
            R"(/member/.*)", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex_);
                polls_.push_back(
                    {req.path, req.get_header_value("Cookie"), req.get_param_value("AUsessionId")});
                res.set_content("{}", "application/json");
            });
        srv_.start();
    }
    std::string loginUrl() const { return srv_.url("/member/logon.jsp"); }
    struct Poll {
        std::string path, cookie, aid;
    };
    std::vector<Poll> polls() {
        std::lock_guard lock(mutex_);
        return polls_;
    }

  private:
    testing::LoopbackServer srv_;
    std::mutex mutex_;
    std::vector<Poll> polls_;
};

// A running monitor handed a new session: a session the back office takes becomes the session
// of the next polls and is announced; one it refuses is reported and the old session polls on.
// The cookie's values never reach the log.
TEST(SessionRenewal, NextPollsCarryTheSessionTheBackOfficeTook) {
    const std::string oldCookie = "DWRSESSIONID=s3cretOld; JSESSIONID=old";
    struct Case {
        const char* name;
        std::string cookie;
        std::string pollCookie, pollAid;  // what the polls after the renewal carry
        const char* logged;
    };
    const Case cases[] = {
        {"a fresh session", "DWRSESSIONID=s3cretNew; JSESSIONID=new",
         "DWRSESSIONID=s3cretNew; JSESSIONID=new", "aid-new", "会话已更新"},
        {"a session already expired", "DWRSESSIONID=s3cretDead; JSESSIONID=dead", oldCookie,
         "aid-old", "会话更新失败"},
        {"a surface page that fails", "DWRSESSIONID=s3cretBoom; JSESSIONID=boom", oldCookie,
         "aid-old", "会话更新失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionBackOffice backOffice;
        testing::TempSettings settings;
        testing::RecordingLogger logger;
        SmsGateway sms(settings.store(), logger);
        IpLocationService ip(settings.store(), IpLocationService::Options{});
        MonitorModel model;
        testing::RecordingSoundPlayer sound;
        MainThreadQueue queue;
        MonitorRuntime runtime(MonitorEnv{model, settings.store(), sound, sms, logger, ip}, queue);
        runtime.setLoginUrl(backOffice.loginUrl());

        // Runs the main thread until `count` polls have come in.
        const auto pumpUntilPolls = [&](std::size_t count) {
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (backOffice.polls().size() < count && std::chrono::steady_clock::now() < end)
                queue.waitAndRunPending(10ms);
            return backOffice.polls().size() >= count;
        };
        runtime.start(oldCookie, [] { FAIL() << "the start failed"; });
        ASSERT_TRUE(pumpUntilPolls(1));
        EXPECT_EQ(backOffice.polls().front().cookie, oldCookie);
        EXPECT_EQ(backOffice.polls().front().aid, "aid-old");

        runtime.renewSession(c.cookie);
        ASSERT_TRUE(logger.waitFor(c.logged));
        // One poll may have taken the session just before the renewal: the ones after it count.
        const std::size_t renewed = backOffice.polls().size() + 1;
        ASSERT_TRUE(pumpUntilPolls(renewed + 3));
        const auto polls = backOffice.polls();
        for (std::size_t i = renewed; i < polls.size(); ++i) {
            EXPECT_EQ(polls[i].cookie, c.pollCookie);
            EXPECT_EQ(polls[i].aid, c.pollAid);
        }
        // A session taken is polled by every task at once, the half-hourly ones too.
        if (c.pollAid == "aid-new") {
            const auto everyTaskPolled = [&] {
                std::set<std::string> paths;
                for (const auto& p : backOffice.polls())
                    if (p.aid == "aid-new") paths.insert(p.path);
                return paths.size() == kTaskCatalogue.size();
            };
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (!everyTaskPolled() && std::chrono::steady_clock::now() < until)
                queue.waitAndRunPending(10ms);
            EXPECT_TRUE(everyTaskPolled());
        }
        EXPECT_TRUE(runtime.shutdown(5s));
        for (const auto& line : logger.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos);
    }
}

}  // namespace
}  // namespace vantrell
