/*
 * Drives SmsGateway against a loopback HTTP server that plays the SMS gateway, checking the
 * request it builds, which answers, redirects, time-outs and refusals count as success, and what
 * gets logged. The fixture's single handler records each request under mutex_ and shapes its reply
 * from hang_, trickle_, redirect_, status_ and answer_, which each test sets before sending. SetUp
 * points the settings store at the server and sets the phone number. TearDown sets release_ and
 * wakes any waiting handler before stopping the server, so a held or trickling reply ends and
 * shutdown does not block. Each test builds a fresh gateway through gateway(), whose arguments set
 * the idle-read and whole-transfer limits.
 */
#include "core/alerts/sms_gateway.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/doubles.h"
#include "support/loopback_server.h"
#include "support/recording_logger.h"

namespace vantrell {
namespace {

// The answer the gateway counts as success is error 0 with an empty message. Tests embed it in
// longer bodies, so only its presence matters, not the whole body.
constexpr const char* kSuccess = "<response><error>0</error><message></message></response>";

class SmsGatewayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The target, Connection header and decoded message are stored before the reply is chosen.
        // This means the first leg of a redirect is counted too, which is why FollowsRedirects
        // expects two requests.
        server_.server().Get("/sdkproxy/sendsms.action", [this](const httplib::Request& req,
                                                                httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                ++requests_;
                target_ = req.target;
                connection_ = req.get_header_value("Connection");
                message_ = req.get_param_value("message");
            }
            // Redirects exactly once: the follow-up carries redirected=1, so the second request
            // falls through to the normal reply.
            if (redirect_ && !req.has_param("redirected")) {
                res.set_redirect("/sdkproxy/sendsms.action?redirected=1");
                return;
            }
            // Holds the reply until TearDown sets release_, or for at most ten seconds; the
            // gateway's own read time-out has to end the send long before that.
            if (hang_) {
                std::unique_lock lock(mutex_);
                released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
            }
            res.status = status_;
            // Without trickling, the whole of answer_ goes out at once with status_.
            if (!trickle_) return res.set_content(answer_, "text/xml; charset=utf-8");
            // One byte every 20 ms until the test ends: never idle for the read time-out.
            res.set_chunked_content_provider(
                "text/xml", [this](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    std::lock_guard lock(mutex_);
                    // Returning false once release_ is set ends the chunked stream, so TearDown
                    // does not wait on it; a failed write, once the client has gone, ends it too.
                    return !release_ && sink.write("<", 1);
                });
        });
        server_.start();
        // The gateway takes its host from smshost, so every send reaches the loopback server.
        settings_.store().set("smshost", server_.hostPort());
        settings_.store().set("phoneno", "13800138000");
        settings_.store().setPhoneSetting("13800138000");
    }

    void TearDown() override {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
    }

    // The connect limit stays at 5 s; readMs bounds an idle wait for answer bytes and totalMs the
    // whole transfer. For example, gateway(5000, 300) lets a trickling answer run for at most 300
    // ms.
    SmsGateway gateway(long readMs = 5000, long totalMs = 60000) {
        return SmsGateway(
            settings_.store(), logger_,
            Timeouts{std::chrono::milliseconds(5000), std::chrono::milliseconds(readMs),
                     std::chrono::milliseconds(totalMs)});
    }

    // Takes the lock because the handler thread writes requests_. Tests that send on their own
    // thread read the field directly once send has returned.
    int requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Every log line is searched for the gateway password, the action path and the key parameter
    // name, since all three sit in the request URL.
    void expectNoSecretInLog() {
        for (const auto& line : logger_.lines()) {
            EXPECT_EQ(line.find("qTranbZoPe"), std::string::npos) << line;
            EXPECT_EQ(line.find("sendsms"), std::string::npos) << line;
            EXPECT_EQ(line.find("cdkey"), std::string::npos) << line;
        }
    }

    testing::TempSettings settings_;
    testing::RecordingLogger logger_;
    testing::LoopbackServer server_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::atomic<bool> hang_{false};
    std::atomic<bool> trickle_{false};
    std::atomic<bool> redirect_{false};
    int requests_ = 0;
    std::string target_, connection_, message_;
    int status_ = 200;
    // The default answer wraps the success text in an XML declaration and a trailing newline.
    std::string answer_ = std::string("<?xml version=\"1.0\"?>") + kSuccess + "\n";
};

// Two numbers joined by a comma and the appended signature all go into one request. The text is
// URL-encoded with space as '+', with '~' and '%' escaped and with '@' and '*' kept.
TEST_F(SmsGatewayTest, SendsTheEncodedTextWithSignatureToBothNumbersInOneRequest) {
    auto sms = gateway();
    sms.setPhone("13800138000,13900139000");
    sms.setSignature("【Brellmont】");

    EXPECT_TRUE(sms.send("大单 a~%@*"));

    EXPECT_EQ(requests_, 1);
    EXPECT_EQ(target_,
              "/sdkproxy/sendsms.action?cdkey=7KQX-RTN-4826-WPLDV&password=qTranbZoPe"
              "&phone=13800138000,13900139000"
              "&message=%E5%A4%A7%E5%8D%95+a%7E%25@*%E3%80%90Brellmont%E3%80%91");
    EXPECT_EQ(message_, "大单 a~%@*【Brellmont】");
    // The gateway asks for the connection to be closed after each send.
    EXPECT_EQ(connection_, "Close");
    EXPECT_TRUE(logger_.lines().empty());
}

TEST_F(SmsGatewayTest, PhoneSettingDecidesWhetherARequestGoesOut) {
    struct Case {
        const char* phone;
        int requests;
        std::string phoneParam;  // as it reaches the gateway
    };
    // A number shorter than eleven characters sends nothing and makes send return false. An
    // accepted number is URL-encoded, so '&' and '=' arrive as %26 and %3D inside the phone value.
    const Case cases[] = {
        {"110", 0, ""},
        {"", 0, ""},
        {"1380013800", 0, ""},  // ten characters
        {"13800138000", 1, "phone=13800138000&"},
        {"13800138000,13900139000", 1, "phone=13800138000,13900139000&"},
        {"13800138000&x=1", 1, "phone=13800138000%26x%3D1&"},  // cannot add a parameter
    };
    for (const auto& c : cases) {
        // A fresh gateway and reset counters per case keep one case's phone or target from
        // carrying into the next.
        auto sms = gateway();
        sms.setPhone(c.phone);
        requests_ = 0;
        target_.clear();
        EXPECT_EQ(sms.send("x"), c.requests == 1) << c.phone;
        EXPECT_EQ(requests_, c.requests) << c.phone;
        if (c.requests) {
            EXPECT_NE(target_.find(c.phoneParam), std::string::npos) << target_;
        }
    }
    EXPECT_TRUE(logger_.lines().empty());
}

// sendTo sends to its own number for that one send and leaves phone() as it was; a three-character
// number is refused without a request.
TEST_F(SmsGatewayTest, ASendToAPhoneGoesThereNotToThePhoneSetting) {
    auto sms = gateway();
    sms.setPhone("13800138000");
    EXPECT_TRUE(sms.sendTo("13700137000", "升级"));
    EXPECT_EQ(requests_, 1);
    EXPECT_NE(target_.find("&phone=13700137000&"), std::string::npos) << target_;
    EXPECT_FALSE(sms.sendTo("110", "升级"));
    EXPECT_EQ(requests_, 1);
    EXPECT_EQ(sms.phone(), "13800138000");
}

// With no setPhone or setSignature call, the number and signature come from the settings store.
// Calling setSignature("") then drops the suffix.
TEST_F(SmsGatewayTest, SignatureAndPhoneInForceAreUsed) {
    settings_.store().set("smssign", "【签名】");
    settings_.store().setSmsSignature("【签名】");
    auto sms = gateway();
    EXPECT_EQ(sms.phone(), "13800138000");
    EXPECT_TRUE(sms.send("a"));
    EXPECT_EQ(message_, "a【签名】");

    sms.setSignature("");
    EXPECT_TRUE(sms.send("a b"));
    EXPECT_EQ(message_, "a b");
}

TEST_F(SmsGatewayTest, AnswersDecideTheResultAndAFailureIsLoggedOnce) {
    struct Case {
        const char* name;
        int status;
        std::string answer;
        bool ok;
        std::string logged;  // part of the one log line, empty: no line
    };
    // Each failure logs exactly one line holding the common failure text and a reason. The reason
    // is the gateway's error number, a missing success mark, a success mark with a non-empty
    // message, or the HTTP status. A 500 fails even with the success text in its body. The error
    // answer repeats the password, which the log must not.
    const Case cases[] = {
        {"success text among other text", 200, std::string("ok ") + kSuccess + " done", true, ""},
        {"gateway error number", 200,
         "<response><error>17</error><message>password qTranbZoPe wrong</message></response>",
         false, "短信网关返回错误 17"},
        {"answer without the success text", 200, "hello", false, "应答无成功标记"},
        {"success text with a different message", 200,
         "<response><error>0</error><message>x</message></response>", false, "返回错误 0"},
        {"HTTP error status", 500, kSuccess, false, "HTTP 500"},
    };
    for (const auto& c : cases) {
        // The logger is shared across the loop, so lines are counted from before each case.
        const auto before = logger_.lines().size();
        status_ = c.status;
        answer_ = c.answer;
        EXPECT_EQ(gateway().send("x"), c.ok) << c.name;
        const auto lines = logger_.lines();
        if (c.logged.empty()) {
            EXPECT_EQ(lines.size(), before) << c.name;
        } else {
            ASSERT_EQ(lines.size(), before + 1) << c.name;
            EXPECT_NE(lines.back().find("短信发送失败"), std::string::npos) << lines.back();
            EXPECT_NE(lines.back().find(c.logged), std::string::npos) << lines.back();
        }
    }
    expectNoSecretInLog();
}

TEST_F(SmsGatewayTest, FollowsRedirects) {
    redirect_ = true;
    EXPECT_TRUE(gateway().send("x"));
    EXPECT_EQ(requests_, 2);
    EXPECT_EQ(target_, "/sdkproxy/sendsms.action?redirected=1");
}

// A 300 ms read limit ends the held reply, which would otherwise wait up to ten seconds, with one
// line naming the time-out.
TEST_F(SmsGatewayTest, HangingGatewayEndsWithTheReadTimeout) {
    hang_ = true;
    EXPECT_FALSE(gateway(300).send("x"));
    ASSERT_EQ(logger_.lines().size(), 1u);
    EXPECT_NE(logger_.lines()[0].find("超时"), std::string::npos) << logger_.lines()[0];
    expectNoSecretInLog();
}

// An answer past 64 KiB, or one that trickles past the whole-transfer limit, fails the send
// with one log line.
TEST_F(SmsGatewayTest, OversizeAndTricklingAnswersFail) {
    // cap is the largest answer accepted. The first case pads kSuccess with spaces to exactly cap
    // bytes and must succeed; the second pads to cap + 1 and must fail.
    const std::size_t cap = SmsGateway::kMaxAnswerBytes;
    const struct {
        const char* name;
        std::string answer;
        bool trickle;
        std::string logged;  // part of the one log line; empty: sent
    } cases[] = {
        {"64 KiB", kSuccess + std::string(cap - std::string(kSuccess).size(), ' '), false, ""},
        {"one byte over 64 KiB",
         kSuccess + std::string(cap + 1 - std::string(kSuccess).size(), ' '), false,
         "短信网关应答过长"},
        {"trickling", "", true, "短信网关超时"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer_ = c.answer;
        trickle_ = c.trickle;
        const auto before = logger_.lines().size();
        // The read limit is 5 s and the whole-transfer limit 300 ms. A byte every 20 ms never
        // idles long, so only the total limit can stop the trickle.
        EXPECT_EQ(gateway(5000, 300).send("x"), c.logged.empty());
        const auto lines = logger_.lines();
        if (c.logged.empty()) {
            EXPECT_EQ(lines.size(), before);
        } else {
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_NE(lines.back().find(c.logged), std::string::npos) << lines.back();
        }
    }
    expectNoSecretInLog();
}

// The close ends a send in flight at once, whether the gateway is silent or trickling, and
// every later send fails without a request.
TEST_F(SmsGatewayTest, CloseEndsASendInFlight) {
    // Runs once against a silent hold and once against a trickle. Both limits are a minute, so
    // only abortTransfers can end the send quickly.
    for (const bool trickle : {false, true}) {
        SCOPED_TRACE(trickle ? "trickling" : "silent");
        hang_ = !trickle;
        trickle_ = trickle;
        auto sms = gateway(60000, 60000);
        std::atomic<bool> done{false};
        bool sent = true;
        std::thread sender([&] {
            sent = sms.send("x");
            done = true;
        });
        while (requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(done);
        const auto closed = std::chrono::steady_clock::now();
        sms.abortTransfers();
        sender.join();
        // Far below the minute of the time-outs: the close did it.
        EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(2));
        EXPECT_FALSE(sent);
        EXPECT_NE(logger_.lines().back().find("发送被中止"), std::string::npos);

        // After the abort, a further send fails without reaching the server.
        const int before = requests();
        EXPECT_FALSE(sms.send("y"));
        EXPECT_EQ(requests(), before);
    }
    expectNoSecretInLog();
}

TEST_F(SmsGatewayTest, RefusedConnectionIsLogged) {
    // Keeps the address and then stops the server, so the connection is refused and the one log
    // line names the failed connection.
    const std::string host = server_.hostPort();
    server_.stop();
    settings_.store().set("smshost", host);
    EXPECT_FALSE(gateway().send("x"));
    ASSERT_EQ(logger_.lines().size(), 1u);
    EXPECT_NE(logger_.lines()[0].find("无法连接短信网关"), std::string::npos) << logger_.lines()[0];
    expectNoSecretInLog();
}

}  // namespace
}  // namespace vantrell
