/*
 * Tests the group-chat webhook path. webhookPost builds each service's body and address;
 * sendWebhookMessage posts one message and returns "" or a failure reason; WebhookQueue joins and
 * paces alarms; and WebhookSink runs delivery with retries, outcomes, logging and close. Robot and
 * PacedRobot are loopback servers that record each POST and answer with success, queued failures,
 * a hang or a refusal. event() numbers alarms in creation order, and config() makes hook number 3,
 * switched on, so logs and outcomes read webhook3. Tests that install a FixedClock through
 * Clock::setInstance put nullptr back afterwards.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/alerts/alarm_kinds.h"
#include "core/alerts/webhook_limit.h"
#include "core/alerts/webhook_message.h"
#include "core/alerts/webhook_queue.h"
#include "core/alerts/webhook_sink.h"
#include "core/base/clock.h"
#include "core/base/text_codec.h"
#include "support/case_name.h"
#include "support/doubles.h"
#include "support/loopback_server.h"
#include "support/recording_logger.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

// Log lines and failure reasons are searched for both strings, which must never appear there; the
// token rides in each robot URL's key parameter.
constexpr const char* kSecret = "SECabc123secret";
constexpr const char* kToken = "tok9f8e7d6c5b4a";

// The signature as the robots compute it, written apart from the product's code.
std::string hmacBase64(const std::string& key, const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), md, &len);
    // HMAC-SHA256 is encoded in standard Base64 with '+', '/' and '=' padding. The buffer holds 4
    // characters per 3 digest bytes plus the terminator EVP_EncodeBlock writes, and is cut to the
    // returned length: 44 characters for a 32-byte digest.
    std::string out(4 * ((len + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), md, len);
    out.resize(n);
    return out;
}

std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' needs two characters after it to be decoded; one too near the end is copied as it
        // is.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

struct Received {
    std::string target;  // path and query
    std::string contentType;
    std::string body;
    // The arrival time on the steady clock, used to check the gaps between retries.
    SteadyClock::time_point at;
};

// A robot on the loopback: answers each kind's success, or the failures queued in `fail`.
class Robot {
  public:
    Robot() {
        server_.server().Post(
            R"(/robot/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
                std::unique_lock lock(mutex_);
                // The request is recorded and announced before any hang, so waitFor sees a request
                // the handler is still holding.
                received_.push_back({req.target, req.get_header_value("Content-Type"), req.body,
                                     SteadyClock::now()});
                arrived_.notify_all();
                // wait_for releases the mutex while waiting, so release() can clear hang_ and wake
                // it; the wait lasts 20 s at most.
                if (hang_) released_.wait_for(lock, 20s, [this] { return !hang_; });
                const std::string kind = req.matches[1];
                // Queued failures come first, one per request, in the order failNext added them,
                // whatever the path's kind.
                if (!fail_.empty()) {
                    const auto [status, answer] = fail_.front();
                    fail_.erase(fail_.begin());
                    res.status = status;
                    res.set_content(answer, "application/json");
                    return;
                }
                // feishu gets code 0, json an empty 200 body, and any other kind errcode 0.
                if (kind == "feishu")
                    res.set_content(R"({"code":0,"msg":"success"})", "application/json");
                else if (kind != "json")
                    res.set_content(R"({"errcode":0,"errmsg":"ok"})", "application/json");
            });
        server_.start();
    }
    ~Robot() {
        // Frees a held handler first, so stopping the server does not wait out the 20 s.
        release();
        server_.stop();
    }
    std::string url(const std::string& kind) const {
        return server_.url("/robot/" + kind + "?key=" + kToken);
    }
    void failNext(int times, int status, const std::string& answer) {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < times; ++i) fail_.emplace_back(status, answer);
    }
    void hang() {
        std::lock_guard lock(mutex_);
        hang_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            hang_ = false;
        }
        released_.notify_all();
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        // True once count requests have arrived; false after ten seconds.
        return arrived_.wait_for(lock, 10s, [&] { return received_.size() >= count; });
    }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // Reads text.content, which is where the wecom and dingtalk bodies hold their text.
        for (const auto& r : received()) out.push_back(json::parse(r.body)["text"]["content"]);
        return out;
    }

  private:
    testing::LoopbackServer server_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_, released_;
    std::vector<Received> received_;
    std::vector<std::pair<int, std::string>> fail_;
    bool hang_ = false;
};

// Numbered as the fanout numbers them: 1, 2, 3, … in the order made.
AlarmEvent event(const std::string& text, const std::string& kind = "churujin") {
    // The counter is static, so ids keep rising across every test in the process; Outcomes maps
    // ids to texts and relies on no two events sharing one.
    static std::uint64_t lastId = 0;
    AlarmEvent e;
    e.id = ++lastId;
    // Every event carries the same time stamp, which the chat bodies put in front of the text.
    e.at = "2026-03-02 09:31:05";
    e.kind = kind;
    e.text = text;
    e.customer = "10086";
    return e;
}

// Number 3 makes log lines and outcomes read webhook3. An empty secret leaves the post unsigned.
WebhookConfig config(WebhookKind kind, const std::string& url, const std::string& secret = {}) {
    WebhookConfig c;
    c.number = 3;
    c.url = url;
    c.kind = kind;
    c.secret = secret;
    c.on = true;
    return c;
}

// ---- bodies and addresses ----

struct BodyCase {
    std::string what;
    WebhookKind kind;
    std::string secret;
    std::vector<std::string> mention;
    // Only Feishu's signature lives in the body; the test strips it there before comparing.
    json expected;  // without timestamp and sign
};

const std::string kText = "2026-03-02 09:31:05 客户10086入金100万";

// WeCom lists mentions in mentioned_mobile_list; DingTalk lists them in at.atMobiles with isAtAll
// false, even when the list is empty; Feishu has no mention field. The json kind sends the time
// and the bare text as separate fields, plus kind_name and station.
const BodyCase kBodyCases[] = {
    {"wecom",
     WebhookKind::WeCom,
     "",
     {"13800000000", "13900000000"},
     {{"msgtype", "text"},
      {"text", {{"content", kText}, {"mentioned_mobile_list", {"13800000000", "13900000000"}}}}}},
    {"dingtalk without secret",
     WebhookKind::DingTalk,
     "",
     {"13800000000"},
     {{"msgtype", "text"},
      {"text", {{"content", kText}}},
      {"at", {{"atMobiles", {"13800000000"}}, {"isAtAll", false}}}}},
    {"dingtalk with secret",
     WebhookKind::DingTalk,
     kSecret,
     {},
     {{"msgtype", "text"},
      {"text", {{"content", kText}}},
      {"at", {{"atMobiles", json::array()}, {"isAtAll", false}}}}},
    {"feishu without secret",
     WebhookKind::Feishu,
     "",
     {},
     {{"msg_type", "text"}, {"content", {{"text", kText}}}}},
    {"feishu with secret",
     WebhookKind::Feishu,
     kSecret,
     {},
     {{"msg_type", "text"}, {"content", {{"text", kText}}}}},
    {"json",
     WebhookKind::Json,
     "",
     {},
     {{"at", "2026-03-02 09:31:05"},
      {"kind", "churujin"},
      {"kind_name", "出入金"},
      {"text", "客户10086入金100万"},
      {"customer", "10086"},
      {"station", "desk-7"}}},
};

class WebhookBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(WebhookBody, PostsTheServicesBodyToItsAddress) {
    const BodyCase& c = GetParam();
    Robot robot;
    // The path carries the kind's name, so each case hits its own route and gets that kind's
    // success answer.
    const std::string kindName = webhookKindName(c.kind);
    WebhookConfig conf = config(c.kind, robot.url(kindName), c.secret);
    conf.mention = c.mention;
    const WebhookMessage message{{event("客户10086入金100万")}, "desk-7"};

    EXPECT_EQ(sendWebhookMessage(conf, message, Timeouts::both(5s)), "");

    ASSERT_EQ(robot.received().size(), 1u);
    const Received r = robot.received()[0];
    EXPECT_EQ(r.contentType, "application/json; charset=utf-8");
    json body = json::parse(r.body);
    const std::string base = "/robot/" + kindName + "?key=" + kToken;
    // Signed DingTalk puts timestamp (13 digits, milliseconds) and sign in the query. sign is the
    // HMAC-SHA256 of "timestamp\nsecret" keyed by the secret, in Base64, then URL-encoded so no
    // '+', '/' or '=' remain.
    if (c.kind == WebhookKind::DingTalk && !c.secret.empty()) {
        const std::string prefix = base + "&timestamp=";
        ASSERT_EQ(r.target.rfind(prefix, 0), 0u) << r.target;
        const auto signAt = r.target.find("&sign=");
        ASSERT_NE(signAt, std::string::npos);
        const std::string t = r.target.substr(prefix.size(), signAt - prefix.size());
        EXPECT_EQ(t.size(), 13u) << "milliseconds";
        const std::string sign = r.target.substr(signAt + 6);
        EXPECT_EQ(sign.find_first_of("+/="), std::string::npos) << "URL-encoded";
        EXPECT_EQ(percentDecode(sign), hmacBase64(kSecret, t + "\n" + kSecret));
    } else {
        EXPECT_EQ(r.target, base);
    }
    // Signed Feishu puts timestamp (10 digits, seconds) and sign in the body. Its key is
    // "timestamp\nsecret" and the signed data is empty, the reverse of DingTalk's arrangement.
    if (c.kind == WebhookKind::Feishu && !c.secret.empty()) {
        ASSERT_TRUE(body.contains("timestamp") && body["timestamp"].is_string());
        const std::string t = body["timestamp"];
        EXPECT_EQ(t.size(), 10u) << "seconds";
        EXPECT_EQ(body["sign"], hmacBase64(t + "\n" + kSecret, ""));
        body.erase("timestamp");
        body.erase("sign");
    }
    EXPECT_EQ(body, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebhookBody, ::testing::ValuesIn(kBodyCases),
                         [](const auto& info) { return testing::caseName(info.param.what); });

// The json robot's body names the kinds of its alarms as a desk reads them, next to their codes.
struct KindNameCase {
    std::string what;
    std::vector<std::string> kinds;  // of the message's alarms, in order
    std::string kind;
    std::string kindName;
};

// kind lists each distinct code once, in first-seen order, joined by commas. kind_name lists
// distinct names, so gaodian and didian, which share a name, give it once. A code without a name
// stands as its own name.
const KindNameCase kKindNameCases[] = {
    {"a deposit", {"churujin"}, "churujin", "出入金"},
    {"the high and the low point share a name", {"gaodian", "didian"}, "gaodian,didian", "高低点"},
    {"an interruption and a new login",
     {"zhongduan", "loginnew", "zhongduan"},
     "zhongduan,loginnew",
     "监控中断,新客户登陆"},
    {"a point value and a large funds alarm",
     {"meidianjiazhi", "dazijin"},
     "meidianjiazhi,dazijin",
     "每点价值,大资金"},
    {"a kind without a name keeps its code", {"test"}, "test", "test"},
};

void PrintTo(const KindNameCase& c, std::ostream* os) { *os << c.what; }

class WebhookKindName : public ::testing::TestWithParam<KindNameCase> {};

TEST_P(WebhookKindName, TheJsonBodyNamesTheKinds) {
    const KindNameCase& c = GetParam();
    WebhookMessage message{{}, "desk-7"};
    for (const auto& kind : c.kinds) message.events.push_back(event("客户10086入金100万", kind));
    const json body = json::parse(
        webhookPost(config(WebhookKind::Json, "http://127.0.0.1:9/robot"), message, 0).body);
    EXPECT_EQ(body["kind"], c.kind);
    EXPECT_EQ(body["kind_name"], c.kindName);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebhookKindName, ::testing::ValuesIn(kKindNameCases),
                         [](const auto& info) { return testing::caseName(info.param.what); });

// Every kind the monitor raises is named in the body, never by its code alone.
TEST(WebhookKindName, EveryKindHasItsName) {
    // Walks the whole name table, so a code added there without a name of its own fails here.
    for (const auto& k : alarmKindNames()) {
        SCOPED_TRACE(k.kind);
        const WebhookMessage message{{event("text", k.kind)}, "desk-7"};
        const json body = json::parse(
            webhookPost(config(WebhookKind::Json, "http://127.0.0.1:9/robot"), message, 0).body);
        EXPECT_EQ(body["kind_name"], k.name);
        EXPECT_NE(body["kind_name"], k.kind);
    }
}

// An alarm that @-mentions numbers of its own (an escalation): each robot's field for mobile
// numbers takes them after its own, once each; the text names them where the robot shows a
// mention only in the text (dingtalk) or has no field for a number (feishu).
struct MentionCase {
    std::string what;
    WebhookKind kind;
    json expected;
};

const std::string kMentionText = "2026-03-02 09:31:05 未确认 5 分钟:客户10086入金100万";

// The config mentions one number and the alarm mentions two, the first being the same. WeCom and
// DingTalk list it once and then the other. DingTalk and Feishu also append " @number" to the text
// for each of the alarm's numbers. json carries only the alarm's own list.
const MentionCase kMentionCases[] = {
    {"wecom",
     WebhookKind::WeCom,
     {{"msgtype", "text"},
      {"text",
       {{"content", kMentionText}, {"mentioned_mobile_list", {"13800000000", "13900000000"}}}}}},
    {"dingtalk",
     WebhookKind::DingTalk,
     {{"msgtype", "text"},
      {"text", {{"content", kMentionText + " @13800000000 @13900000000"}}},
      {"at", {{"atMobiles", {"13800000000", "13900000000"}}, {"isAtAll", false}}}}},
    {"feishu",
     WebhookKind::Feishu,
     {{"msg_type", "text"}, {"content", {{"text", kMentionText + " @13800000000 @13900000000"}}}}},
    {"json",
     WebhookKind::Json,
     {{"at", "2026-03-02 09:31:05"},
      {"kind", "churujin"},
      {"kind_name", "出入金"},
      {"text", "未确认 5 分钟:客户10086入金100万"},
      {"customer", "10086"},
      {"station", "desk-7"},
      {"mention", {"13800000000", "13900000000"}}}},
};

void PrintTo(const MentionCase& c, std::ostream* os) { *os << c.what; }

class WebhookAlarmMention : public ::testing::TestWithParam<MentionCase> {};

TEST_P(WebhookAlarmMention, GoesWhereTheRobotTakesIt) {
    const MentionCase& c = GetParam();
    WebhookConfig conf = config(c.kind, "http://127.0.0.1:9/robot");
    conf.mention = {"13800000000"};
    AlarmEvent e = event("未确认 5 分钟:客户10086入金100万");
    e.mention = {"13800000000", "13900000000"};
    const WebhookPost post = webhookPost(conf, {{e}, "desk-7"}, 0);
    EXPECT_EQ(json::parse(post.body), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebhookAlarmMention, ::testing::ValuesIn(kMentionCases),
                         [](const auto& info) { return testing::caseName(info.param.what); });

// The signing time is the program's clock: a clock that stands on a day signs with that day.
TEST(WebhookSignature, TakesItsTimeFromTheClock) {
    // The clock stands 250 ms past a second, and the signature's 13-digit timestamp ends in 250:
    // it is read from Clock::instance(), not the system clock.
    FixedClock clock{LocalDateTime{2026, 3, 2, 9, 31, 5, 250}};
    Clock::setInstance(&clock);
    Robot robot;
    const WebhookConfig conf = config(WebhookKind::DingTalk, robot.url("dingtalk"), kSecret);
    const std::string fault =
        sendWebhookMessage(conf, WebhookMessage{{event("x")}, ""}, Timeouts::both(5s));
    // Restored before any assertion, so a failing ASSERT cannot leave the fixed clock behind for
    // later tests.
    Clock::setInstance(nullptr);
    EXPECT_EQ(fault, "");
    ASSERT_EQ(robot.received().size(), 1u);
    EXPECT_NE(robot.received()[0].target.find("&timestamp=1772443865250&"), std::string::npos)
        << robot.received()[0].target;
}

// ---- answers that are failures ----

struct FaultCase {
    std::string what;
    WebhookKind kind;
    int status;
    std::string answer;
    std::string reason;
};

// A non-2xx status gives "HTTP <status>". On 200, a non-zero errcode or code gives that number
// with the answer's message. A body lacking the service's code field, or not JSON at all, gives a
// fixed reason. Every case is signed with kSecret.
const FaultCase kFaultCases[] = {
    {"server error", WebhookKind::WeCom, 502, "", "HTTP 502"},
    {"wecom errcode", WebhookKind::WeCom, 200,
     R"({"errcode":93000,"errmsg":"invalid webhook url"})", "errcode=93000 invalid webhook url"},
    {"dingtalk sign mismatch", WebhookKind::DingTalk, 200,
     R"({"errcode":310000,"errmsg":"sign not match"})", "errcode=310000 sign not match"},
    {"feishu code", WebhookKind::Feishu, 200, R"({"code":19021,"msg":"sign match fail"})",
     "code=19021 sign match fail"},
    {"answer without mark", WebhookKind::Feishu, 200, R"({"ok":true})", "应答没有code"},
    {"answer not json", WebhookKind::DingTalk, 200, "<html>busy</html>", "应答不是JSON"},
    {"json not 2xx", WebhookKind::Json, 404, "", "HTTP 404"},
};

class WebhookFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WebhookFault, NamesTheReason) {
    const FaultCase& c = GetParam();
    Robot robot;
    robot.failNext(1, c.status, c.answer);
    const WebhookConfig conf = config(c.kind, robot.url(webhookKindName(c.kind)), kSecret);
    EXPECT_EQ(sendWebhookMessage(conf, WebhookMessage{{event("x")}, ""}, Timeouts::both(5s)),
              c.reason);
}

INSTANTIATE_TEST_SUITE_P(Answers, WebhookFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return testing::caseName(info.param.what); });

TEST(WebhookFaultReason, NeverHoldsTheTokenOrSecret) {
    Robot robot;
    // The answer's message holds both the token and the secret; the reason must keep the code but
    // contain neither.
    robot.failNext(
        1, 200,
        std::string(R"({"errcode":1,"errmsg":"bad key )") + kToken + " " + kSecret + R"("})");
    const WebhookConfig conf = config(WebhookKind::DingTalk, robot.url("dingtalk"), kSecret);
    const std::string reason =
        sendWebhookMessage(conf, WebhookMessage{{event("x")}, ""}, Timeouts::both(5s));
    EXPECT_EQ(reason.find(kToken), std::string::npos) << reason;
    EXPECT_EQ(reason.find(kSecret), std::string::npos) << reason;
    EXPECT_NE(reason.find("errcode=1"), std::string::npos) << reason;
}

// ---- the sink: delivery ----

// The outcome each event was given, in the order told, as "text: outcome".
class Outcomes {
  public:
    void record(const AlarmEvent& e) {
        std::lock_guard lock(mutex_);
        // Must run before raise: an id told without a recorded text shows up with an empty text.
        texts_[e.id] = e.text;
    }
    OutcomeHandler handler() {
        // The handler may be called from a thread other than the test's, hence the lock.
        return [this](std::uint64_t id, const std::string& outcome) {
            std::lock_guard lock(mutex_);
            told_.push_back(texts_[id] + ": " + outcome);
        };
    }
    std::vector<std::string> told() const {
        std::lock_guard lock(mutex_);
        return told_;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::string> texts_;
    std::vector<std::string> told_;
};

WebhookSink::Options fastOptions(Outcomes* outcomes = nullptr) {
    WebhookSink::Options o;
    o.station = "desk-7";
    o.timeouts = Timeouts::both(5s);
    // Three short retry gaps give four tries per alarm. The station name goes into json bodies.
    o.retryDelays = {50ms, 100ms, 200ms};
    if (outcomes) o.onOutcome = outcomes->handler();
    return o;
}

// Raises the event and notes its text for the outcome it is told.
void raiseNoted(WebhookSink& sink, Outcomes& outcomes, const AlarmEvent& e) {
    outcomes.record(e);
    sink.raise(e);
}

// ---- redirects ----

struct RedirectCase {
    std::string what;
    int status;
};

const RedirectCase kRedirectCases[] = {
    {"moved permanently", 301},  {"found", 302}, {"see other", 303}, {"temporary redirect", 307},
    {"permanent redirect", 308},
};

class WebhookRedirect : public ::testing::TestWithParam<RedirectCase> {};

// The robot's address sends the POST on to another host: the send fails naming the status,
// the alarm is not told it was sent, and nothing reaches the other host.
TEST_P(WebhookRedirect, IsAFailureAndNothingIsPostedElsewhere) {
    const RedirectCase& c = GetParam();
    std::mutex mutex;
    std::vector<std::string> elsewhere;
    testing::LoopbackServer other;
    // One handler serves both POST and GET, so a redirect followed with either method would be
    // recorded.
    const auto record = [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        elsewhere.push_back(req.method + " " + req.target + " " + req.body);
        res.set_content(R"({"errcode":0,"errmsg":"ok"})", "application/json");
    };
    other.server().Post("/collect", record);
    other.server().Get("/collect", record);
    other.start();
    testing::LoopbackServer robot;
    robot.server().Post("/robot/wecom", [&](const httplib::Request&, httplib::Response& res) {
        res.status = c.status;
        res.set_header("Location", other.url("/collect"));
    });
    robot.start();

    testing::RecordingLogger log;
    Outcomes outcomes;
    WebhookSink::Options o = fastOptions(&outcomes);
    // No retries: the single redirect answer decides the outcome.
    o.retryDelays = {};
    WebhookSink sink({config(WebhookKind::WeCom, robot.url("/robot/wecom?key=") + kToken)}, log, o);
    raiseNoted(sink, outcomes, event("客户10086入金100万"));
    ASSERT_TRUE(sink.waitIdle(10s));

    const std::string reason = "HTTP " + std::to_string(c.status);
    EXPECT_EQ(outcomes.told(),
              std::vector<std::string>{"客户10086入金100万: webhook3: failed: " + reason});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"群通知发送失败:webhook3 " + reason});
    std::lock_guard lock(mutex);
    // elsewhere.front() is only streamed when the expectation fails, that is when the list is not
    // empty.
    EXPECT_TRUE(elsewhere.empty()) << elsewhere.front();
}

INSTANTIATE_TEST_SUITE_P(Statuses, WebhookRedirect, ::testing::ValuesIn(kRedirectCases),
                         [](const auto& info) { return testing::caseName(info.param.what); });

TEST(WebhookSink, RetriesAfterEachDelayThenLogsOneFailureAndOneRecovery) {
    Robot robot;
    testing::RecordingLogger log;
    // Eight 500s cover four tries each for the first two alarms, so both fail, while the third and
    // fourth meet a working robot.
    robot.failNext(8, 500, "");  // all four tries of two alarms
    Outcomes outcomes;
    WebhookSink sink({config(WebhookKind::WeCom, robot.url("wecom"), kSecret)}, log,
                     fastOptions(&outcomes));
    raiseNoted(sink, outcomes, event("第一条"));
    raiseNoted(sink, outcomes, event("第二条"));
    ASSERT_TRUE(sink.waitIdle(10s));

    const auto r = robot.received();
    ASSERT_EQ(r.size(), 8u);
    const std::chrono::milliseconds delays[] = {50ms, 100ms, 200ms};
    // The gaps between the first alarm's four tries are at least the configured delays, in order.
    for (int i = 0; i < 3; ++i) EXPECT_GE(r[i + 1].at - r[i].at, delays[i]) << "retry " << i;
    // r[3] is the first alarm's last try and r[4] the second's first: one alarm is given up before
    // the next is tried.
    EXPECT_EQ(json::parse(r[3].body)["text"]["content"], "2026-03-02 09:31:05 第一条");
    EXPECT_EQ(json::parse(r[4].body)["text"]["content"], "2026-03-02 09:31:05 第二条");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"群通知发送失败:webhook3 HTTP 500"});

    raiseNoted(sink, outcomes, event("第三条"));
    raiseNoted(sink, outcomes, event("第四条"));
    ASSERT_TRUE(sink.waitIdle(10s));
    EXPECT_EQ(robot.received().size(), 10u);
    EXPECT_EQ(outcomes.told(), (std::vector<std::string>{
                                   "第一条: webhook3: failed: HTTP 500",
                                   "第二条: webhook3: failed: HTTP 500",
                                   "第三条: webhook3: sent",
                                   "第四条: webhook3: sent",
                               }));
    // Two failures in a row log only one line; the first success after them logs one recovery
    // line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"群通知发送失败:webhook3 HTTP 500",
                                                     "群通知已恢复:webhook3"}));
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(kToken), std::string::npos);
        EXPECT_EQ(line.find(kSecret), std::string::npos);
    }
}

TEST(WebhookSink, RefusedConnectionIsRetriedAndLoggedOnce) {
    std::string url;
    {
        // The robot is destroyed at the end of the block, so its address refuses connections. Both
        // alarms fail after their retries, but only the first failure is logged, as a line
        // starting with the connection-failure reason.
        Robot gone;
        url = gone.url("json");
    }
    testing::RecordingLogger log;
    WebhookSink sink({config(WebhookKind::Json, url)}, log, fastOptions());
    sink.raise(event("a"));
    sink.raise(event("b"));
    ASSERT_TRUE(sink.waitIdle(10s));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("群通知发送失败:webhook3 连接失败", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find(kToken), std::string::npos);
}

// A silenced alarm, and the repeats of its episode, reach no group chat; a loud one does.
TEST(WebhookSink, SendsNoSilencedAlarm) {
    Robot robot;
    testing::RecordingLogger log;
    WebhookSink sink({config(WebhookKind::DingTalk, robot.url("dingtalk"))}, log, fastOptions());
    AlarmEvent quiet = event("静音的报警");
    // A silenced alarm is dropped. The loud repeating event that follows a silenced one of the
    // same kind counts as a repeat of that episode and is dropped too, so only the plain loud
    // alarm arrives.
    quiet.silencedBy = 5;
    AlarmEvent episode = event("接近最高价");
    episode.kind = "gaodian";
    episode.repeating = true;
    AlarmEvent silencedEpisode = episode;
    silencedEpisode.silencedBy = 5;
    sink.raise(quiet);
    sink.raise(silencedEpisode);
    sink.raise(episode);  // a repeat of the silenced episode
    sink.raise(event("响的报警"));
    ASSERT_TRUE(sink.waitIdle(10s));
    EXPECT_EQ(robot.texts(), std::vector<std::string>{"2026-03-02 09:31:05 响的报警"});
}

TEST(WebhookSink, KeepsTheOrderPerWebhookThroughRetries) {
    Robot robot;
    testing::RecordingLogger log;
    // The first alarm fails twice and then succeeds; the seven behind it wait instead of
    // overtaking it, and a recovery that never follows a logged failure logs nothing.
    robot.failNext(2, 503, "");
    WebhookSink sink({config(WebhookKind::DingTalk, robot.url("dingtalk"))}, log, fastOptions());
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        sink.raise(event("报警" + std::to_string(i)));
        expected.push_back("2026-03-02 09:31:05 报警" + std::to_string(i));
    }
    ASSERT_TRUE(sink.waitIdle(10s));
    auto texts = robot.texts();
    ASSERT_EQ(texts.size(), 10u);
    texts.erase(texts.begin(), texts.begin() + 2);  // the two failed tries of the first
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(log.lines().empty());
}

TEST(WebhookSink, MergesTheAlarmsPastTheRateIntoOneMessage) {
    Robot robot;
    testing::RecordingLogger log;
    WebhookSink::Options o = fastOptions();
    // Three sends per 300 ms: alarms 0 to 2 go alone, and 3 to 6, queued past the rate, leave as
    // one message of newline-joined lines.
    o.queue.rateLimit = 3;
    o.queue.ratePeriodMs = 300;
    Outcomes outcomes;
    o.onOutcome = outcomes.handler();
    WebhookSink sink({config(WebhookKind::WeCom, robot.url("wecom"))}, log, o);
    for (int i = 0; i < 7; ++i) raiseNoted(sink, outcomes, event("报警" + std::to_string(i)));
    ASSERT_TRUE(sink.waitIdle(10s));
    const std::string p = "2026-03-02 09:31:05 报警";
    EXPECT_EQ(robot.texts(),
              (std::vector<std::string>{p + "0", p + "1", p + "2",
                                        p + "3\n" + p + "4\n" + p + "5\n" + p + "6"}));
    // Each alarm of the merged message is told it was sent.
    std::vector<std::string> sent;
    for (int i = 0; i < 7; ++i) sent.push_back("报警" + std::to_string(i) + ": webhook3: sent");
    EXPECT_EQ(outcomes.told(), sent);
}

TEST(WebhookSink, SendsARepeatingAlarmOncePerEpisodeAndOnlyTheKindsAsked) {
    Robot robot;
    testing::RecordingLogger log;
    WebhookConfig all = config(WebhookKind::WeCom, robot.url("wecom"));
    WebhookConfig deposits = config(WebhookKind::Feishu, robot.url("feishu"));
    deposits.kinds = {"churujin"};
    WebhookConfig off = config(WebhookKind::Json, robot.url("json"));
    off.on = false;
    // wecom takes every kind, but a repeating alarm only once per episode; conditionEnded opens a
    // new one, so wecom gets high, the deposit and high again. feishu takes only churujin, the
    // default kind of event(). json is off.
    WebhookSink sink({all, deposits, off}, log, fastOptions());
    AlarmEvent high = event("价格接近最高价", "zuigaojia");
    high.repeating = true;
    sink.raise(high);
    sink.raise(high);
    sink.raise(high);
    sink.raise(event("入金"));
    sink.conditionEnded("zuigaojia");
    sink.raise(high);
    ASSERT_TRUE(sink.waitIdle(10s));
    std::vector<std::string> targets;
    // The first 14 characters tell the routes apart; sorting removes the order in which the hooks
    // happened to deliver.
    for (const auto& r : robot.received()) targets.push_back(r.target.substr(0, 14));
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/robot/feishu?", "/robot/wecom?k",
                                                 "/robot/wecom?k", "/robot/wecom?k"}));
}

TEST(WebhookSink, AnInterruptionsRecoveryIsAMessageOfItsOwn) {
    Robot robot;
    testing::RecordingLogger log;
    WebhookConfig health = config(WebhookKind::Json, robot.url("json"));
    // The hook takes only zhongduan, so the deposit is dropped. The recovery, sharing the start's
    // episode, goes out as a message of its own.
    health.kinds = {"zhongduan"};
    WebhookSink sink({health}, log, fastOptions());
    AlarmEvent start = event("监控中断:行情120秒未更新", "zhongduan");
    start.episode = "quote";
    sink.raise(start);
    AlarmEvent end = event("监控已恢复:行情120秒未更新,中断130秒", "zhongduan");
    end.episode = "quote";
    sink.episodeEnded(end);
    sink.raise(event("入金"));
    ASSERT_TRUE(sink.waitIdle(10s));
    std::vector<std::string> texts;
    for (const auto& r : robot.received()) texts.push_back(json::parse(r.body)["text"]);
    EXPECT_EQ(texts, (std::vector<std::string>{"监控中断:行情120秒未更新",
                                               "监控已恢复:行情120秒未更新,中断130秒"}));
}

TEST(WebhookSink, CloseAbortsAHangingSendAndLogsWhatWasNotSent) {
    Robot robot;
    testing::RecordingLogger log;
    // The robot holds the first post. close must end it well within 2 s, log one unsent line per
    // alarm with its stamped text, and report each as not sent.
    robot.hang();
    Outcomes outcomes;
    auto sink = std::make_unique<WebhookSink>(
        std::vector<WebhookConfig>{config(WebhookKind::Json, robot.url("json"))}, log,
        fastOptions(&outcomes));
    raiseNoted(*sink, outcomes, event("一"));
    raiseNoted(*sink, outcomes, event("二"));
    ASSERT_TRUE(robot.waitFor(1));
    const auto start = SteadyClock::now();
    sink->close();
    EXPECT_LT(SteadyClock::now() - start, 2s) << "the robot hangs for 20 s";
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"群通知未发送:webhook3 2026-03-02 09:31:05 一",
                                        "群通知未发送:webhook3 2026-03-02 09:31:05 二"}));
    EXPECT_EQ(outcomes.told(),
              (std::vector<std::string>{"一: webhook3: not sent", "二: webhook3: not sent"}));
    // Raised after close, this alarm adds no log line, not even when the sink is destroyed.
    sink->raise(event("三"));
    sink.reset();
    EXPECT_EQ(log.lines().size(), 2u);
}

// A robot, or a proxy before it, that answers a byte at a time, each well within the idle
// time-out, holds a send no longer than the send limit.
TEST(WebhookSink, ASendThatTricklesFailsAtTheSendLimit) {
    std::atomic<bool> done{false};
    testing::LoopbackServer robot;
    robot.server().Post("/robot/wecom", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/json", [&](std::size_t, httplib::DataSink& out) {
                // A space every 50 ms for up to 20 s, then a success answer. Each byte resets an
                // idle time-out, so only sendLimit can end the send.
                for (int i = 0; i < 400 && !done; ++i) {  // 20 s
                    if (!out.write(" ", 1)) return false;
                    std::this_thread::sleep_for(50ms);
                }
                const std::string taken = R"({"errcode":0,"errmsg":"ok"})";
                out.write(taken.data(), taken.size());
                out.done();
                return true;
            });
    });
    robot.start();
    // Its destructor sets done when the test leaves, stopping the provider's loop so the server
    // can shut down.
    struct Release {
        std::atomic<bool>& done;
        ~Release() { done = true; }
    } release{done};

    testing::RecordingLogger log;
    Outcomes outcomes;
    WebhookSink::Options o = fastOptions(&outcomes);
    o.retryDelays = {};
    o.sendLimit = 300ms;
    WebhookSink sink({config(WebhookKind::WeCom, robot.url("/robot/wecom?key=") + kToken)}, log, o);
    raiseNoted(sink, outcomes, event("慢"));
    EXPECT_TRUE(sink.waitIdle(5s)) << "the robot trickles for 20 s";
    EXPECT_EQ(outcomes.told(), std::vector<std::string>{"慢: webhook3: failed: 应答超时"});
}

// ---- pace and bounds ----

// A robot that refuses while down, noting the clock's time of every POST and the text of each
// message it takes.
class PacedRobot {
  public:
    PacedRobot() {
        server_.server().Post(
            "/robot/wecom", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex_);
                // Times come from the program's clock, not the system's, and refused tries are
                // noted too, so the rate check counts them.
                at_.push_back(vantrell::Clock::instance().steadyMs());
                if (down_) {
                    res.status = 503;
                    return;
                }
                taken_.push_back(json::parse(req.body)["text"]["content"]);
                res.set_content(R"({"errcode":0,"errmsg":"ok"})", "application/json");
            });
        server_.start();
    }
    std::string url() const { return server_.url("/robot/wecom?key=") + kToken; }
    void recover() {
        std::lock_guard lock(mutex_);
        down_ = false;
    }
    std::vector<std::int64_t> at() const {
        std::lock_guard lock(mutex_);
        return at_;
    }
    std::vector<std::string> taken() const {
        std::lock_guard lock(mutex_);
        return taken_;
    }

  private:
    testing::LoopbackServer server_;
    mutable std::mutex mutex_;
    bool down_ = true;
    std::vector<std::int64_t> at_;
    std::vector<std::string> taken_;
};

class WebhookPace : public ::testing::Test {
  protected:
    // The sink and the robot then read the fixed clock, which moves only when the test advances
    // it.
    void SetUp() override { vantrell::Clock::setInstance(&clock); }
    void TearDown() override { vantrell::Clock::setInstance(nullptr); }
    FixedClock clock{LocalDateTime{2026, 3, 2, 9, 31, 5}};
};

// After an outage, 100 alarms wait: the queue keeps the newest, the oldest waiting ones become
// one "N条报警已合并" line, and the backlog leaves at no more than 20 sends in any minute of
// the program's clock, the refused try included.
TEST_F(WebhookPace, ABacklogLeavesAtTheRateWithTheOldestMerged) {
    PacedRobot robot;
    testing::RecordingLogger log;
    Outcomes outcomes;
    WebhookSink::Options o = fastOptions(&outcomes);
    o.retryDelays = {1s, 5s, 30s};
    WebhookSink sink({config(WebhookKind::WeCom, robot.url())}, log, o);
    // Each alarm near half of WeCom's 2048 bytes, so that no two share a message.
    const auto alarm = [](int n) {
        return "报警" + std::to_string(n) + " " + std::string(1100, 'x');
    };
    raiseNoted(sink, outcomes, event(alarm(1)));
    // Waits up to 5 s for the first, refused try before queuing the rest, so they pile up behind
    // it.
    for (int i = 0; i < 500 && robot.at().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(robot.at().size(), 1u) << "the first try, refused";
    for (int n = 2; n <= 100; ++n) raiseNoted(sink, outcomes, event(alarm(n)));
    robot.recover();
    constexpr std::int64_t kStepMs = 10'000;
    // Each step gives the sink 150 ms of real time, then moves the clock 10 s, for up to 100
    // steps.
    for (int step = 0; step < 100 && !sink.waitIdle(150ms); ++step) clock.advanceMs(kStepMs);
    ASSERT_TRUE(sink.waitIdle(0ms));

    // The robot notes a send at most one step after the sink counted it.
    const std::vector<std::int64_t> at = robot.at();
    ASSERT_GT(at.size(), 20u);
    // Any 21 consecutive posts span at least 50 s: the 60 s window less one step of lag between
    // the sink counting a send and the robot noting it.
    for (std::size_t i = 0; i + 20 < at.size(); ++i)
        EXPECT_GE(at[i + 20] - at[i], 60'000 - kStepMs) << "sends " << i << " to " << i + 20;

    std::vector<std::string> taken = robot.taken();
    ASSERT_GE(taken.size(), 2u);
    const std::string prefix = "2026-03-02 09:31:05 ";
    EXPECT_EQ(taken[0], prefix + alarm(1)) << "the message tried before is sent as it was";
    const std::regex foldedLine(R"((\d+)条报警已合并)");
    std::smatch m;
    // taken[1] is the merge line with count N, and after it come alarms N+2 to 100, so alarms 2 to
    // N+1 were merged. N = 40, for example, gives 101 − 40 = 61 messages.
    ASSERT_TRUE(std::regex_match(taken[1], m, foldedLine)) << taken[1];
    const int folded = std::stoi(m[1]);
    std::vector<std::string> expected{prefix + alarm(1), taken[1]};
    for (int n = folded + 2; n <= 100; ++n) expected.push_back(prefix + alarm(n));
    EXPECT_EQ(taken, expected) << folded << " merged";
    EXPECT_LE(taken.size(), 61u) << "at most 60 messages wait, besides the one in flight";

    const auto told = outcomes.told();
    // Every alarm, merged ones included, is told it was sent: 100 outcomes.
    EXPECT_EQ(told.size(), 100u);
    const std::string sent = ": webhook3: sent";
    for (const auto& t : told)
        EXPECT_TRUE(t.size() > sent.size() && t.substr(t.size() - sent.size()) == sent) << t;
}

// Past the rate, alarms share a message, one line each, as many as the service takes: the
// lines go out whole, in order, over as few messages as fit.
TEST_F(WebhookPace, AlarmsPastTheRateShareMessagesWithinTheLimit) {
    PacedRobot robot;
    robot.recover();
    testing::RecordingLogger log;
    WebhookSink::Options o = fastOptions();
    // One send per rate period: alarm 0 goes alone and the other 80 queue behind it.
    o.queue.rateLimit = 1;
    WebhookSink sink({config(WebhookKind::WeCom, robot.url())}, log, o);
    const std::string prefix = "2026-03-02 09:31:05 ";
    std::vector<std::string> lines;
    for (int n = 0; n <= 80; ++n) {
        const std::string text = "报警" + std::to_string(n) + " 客户10086入金100万,余额3790.5";
        sink.raise(event(text));
        if (n > 0) lines.push_back(prefix + text);
    }
    // Steps of 30 s move the clock past rate periods so the queued messages can leave.
    for (int step = 0; step < 100 && !sink.waitIdle(150ms); ++step) clock.advanceMs(30'000);
    ASSERT_TRUE(sink.waitIdle(0ms));

    const std::vector<std::string> taken = robot.taken();
    ASSERT_GE(taken.size(), 4u) << "about 4700 bytes past the rate, in messages of 2048";
    std::size_t next = 0;
    for (std::size_t i = 1; i < taken.size(); ++i) {
        EXPECT_LE(taken[i].size(), 2048u);
        std::string expected;
        // Rebuilds each message from the next expected lines until it is as long as the message; a
        // skipped, reordered or split line fails the comparison.
        while (next < lines.size() && expected.size() < taken[i].size())
            expected += (expected.empty() ? "" : "\n") + lines[next++];
        EXPECT_EQ(taken[i], expected) << "message " << i;
        if (next < lines.size()) {
            // The next line plus its newline would pass 2048 bytes, so the message holds as many
            // whole lines as fit.
            EXPECT_GT(taken[i].size() + 1 + lines[next].size(), 2048u) << "the next line fitted";
        }
    }
    EXPECT_EQ(next, lines.size());
}

struct SizeCase {
    std::string what;
    WebhookKind kind;
    std::size_t limit;  // bytes
    bool wholeBody;     // the limit counts the whole body, not the text alone
    int lines;
    std::string line;  // the alarm text of each line
    bool cut;
};

const std::string kLine = "客户10086入金100万,余额3790.5";  // 39 bytes
const std::string kLong(3000, 'y');
// A line of 3-byte characters, with a 1-byte one first so that no cut at a multiple of three
// lands between two characters.
const std::string kWide = "a" + [] {
    std::string s;
    for (int i = 0; i < 30000; ++i) s += "报";
    return s;
}();

// WeCom and DingTalk limit the text alone (2048 and 20000 bytes); Feishu (20000) and json (65536)
// limit the whole body. Only the first case fits: 30 lines of 59 bytes plus 29 newlines make 1799.
const SizeCase kSizeCases[] = {
    {"wecom within its limit", WebhookKind::WeCom, 2048, false, 30, kLine, false},
    {"wecom lines", WebhookKind::WeCom, 2048, false, 200, kLine, true},
    {"wecom one long line", WebhookKind::WeCom, 2048, false, 1, kLong, true},
    {"wecom wide characters", WebhookKind::WeCom, 2048, false, 1, kWide, true},
    {"dingtalk lines", WebhookKind::DingTalk, 20000, false, 600, kLine, true},
    {"dingtalk wide characters", WebhookKind::DingTalk, 20000, false, 1, kWide, true},
    {"feishu lines", WebhookKind::Feishu, 20000, true, 600, kLine, true},
    {"feishu wide characters", WebhookKind::Feishu, 20000, true, 1, kWide, true},
    {"json lines", WebhookKind::Json, 65536, true, 1500, kLine, true},
    {"json one wide text", WebhookKind::Json, 65536, true, 1, kWide + kWide + kWide, true},
};

class WebhookSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WebhookSize, AMessageStaysWithinTheServicesLimit) {
    const SizeCase& c = GetParam();
    WebhookConfig conf = config(c.kind, "https://robot.example/hook?key=k", kSecret);
    conf.mention = {"13800000000"};
    WebhookMessage message{{}, "desk-7"};
    std::string whole;
    for (int i = 0; i < c.lines; ++i) {
        message.events.push_back(event(c.line));
        whole += (i ? "\n" : "") + message.events.back().at + " " + c.line;
    }
    // A json body holds one alarm's text without its time, so the expected text is the line
    // itself.
    if (c.kind == WebhookKind::Json && c.lines == 1) whole = c.line;

    const WebhookPost post = webhookPost(conf, message, 1772415065000);
    const json body = json::parse(post.body);
    const std::string text = c.kind == WebhookKind::Json     ? body["text"]
                             : c.kind == WebhookKind::Feishu ? body["content"]["text"]
                                                             : body["text"]["content"];
    const std::size_t counted = c.wholeBody ? post.body.size() : text.size();
    EXPECT_LE(counted, c.limit);
    EXPECT_TRUE(isValidUtf8(text));
    if (!c.cut) {
        EXPECT_EQ(text, whole);
        return;
    }
    const std::string ellipsis = "…";
    ASSERT_GT(text.size(), ellipsis.size());
    // A cut text ends in "…", three UTF-8 bytes. What comes before it is a beginning of the whole
    // text, ending at a line end when there are several lines.
    ASSERT_EQ(text.substr(text.size() - ellipsis.size()), ellipsis) << text;
    const std::string kept = text.substr(0, text.size() - ellipsis.size());
    EXPECT_EQ(whole.rfind(kept, 0), 0u) << "a beginning of the whole text";
    if (c.lines > 1) {
        EXPECT_EQ(kept.back(), '\n') << "cut at a line end";
    }
    // Not cut shorter than needed: the next line (or character) would not have fitted.
    const std::size_t step = c.lines > 1 ? 2 * (whole.find('\n') + 1) : 8;
    EXPECT_GT(counted + step, c.limit);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebhookSize, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return testing::caseName(info.param.what); });

// Past the rate, a backlog of alarms with texts that JSON escapes at length (control bytes,
// bad UTF-8, quotes), new customers, kinds and mentions shares messages: each within the
// service's limit, and each as full as the limit allows.
class WebhookJoin : public ::testing::TestWithParam<WebhookKind> {};

TEST_P(WebhookJoin, ABacklogFillsEachMessageUpToTheLimit) {
    const WebhookConfig conf = config(GetParam(), "https://robot.example/hook?key=k", kSecret);
    const std::size_t limit = webhookSizeLimit(conf.kind).bytes;
    WebhookQueue queue(conf, "desk-7", {1, 60'000, 100'000});
    std::vector<AlarmEvent> pushed;
    for (int n = 0; n < 4000; ++n) {
        std::string text = "报警" + std::to_string(n);
        // Texts vary so that JSON escaping lengthens them unevenly. Every third gets up to 39
        // control bytes plus a quote and a backslash, and every fifth gets invalid UTF-8 and up to
        // 89 'x'. Every seventh gets a kind of its own, odd ones a customer, and every eleventh a
        // mention.
        if (n % 3 == 0) text += std::string(n % 40, '\x01') + "\"\\";
        if (n % 5 == 0) text += "\xff\xfe" + std::string(n % 90, 'x');
        AlarmEvent e = event(text, n % 7 == 0 ? "kind" + std::to_string(n) : "churujin");
        e.customer = n % 2 ? "客户" + std::to_string(n) : "";
        if (n % 11 == 0) e.mention = {"1380000" + std::to_string(1000 + n)};
        queue.push(e, 0);
        pushed.push_back(e);
    }
    const std::vector<WebhookMessage> messages = queue.takeAll();
    ASSERT_GT(messages.size(), 3u);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        for (const auto& e : messages[i].events) order.push_back(e.text);
        EXPECT_LE(webhookCountedSize(conf, messages[i]), limit) << "message " << i;
        if (i == 0 || i + 1 == messages.size()) continue;  // the first one left alone
        WebhookMessage more = messages[i];
        more.events.push_back(messages[i + 1].events.front());
        // Adding the next message's first alarm must overflow the limit; the last message has no
        // next one to borrow from.
        EXPECT_GT(webhookCountedSize(conf, more), limit) << "message " << i << " had room";
    }
    // All 4000 texts come out once each, in push order.
    ASSERT_EQ(order.size(), pushed.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], pushed[i].text);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebhookJoin,
                         ::testing::Values(WebhookKind::WeCom, WebhookKind::DingTalk,
                                           WebhookKind::Feishu, WebhookKind::Json),
                         [](const auto& info) {
                             // Cases are named by the enum's integer value.
                             return std::to_string(static_cast<int>(info.param));
                         });

// ---- settings ----

TEST(WebhookSettings, ReadsTheSectionsWithAnAddress) {
    testing::TempSettings settings;
    SettingsStore& s = settings.store();
    s.set("webhook2", "url", "https://oapi.dingtalk.com/robot/send?access_token=abc");
    s.set("webhook2", "kind", "dingtalk");
    s.set("webhook2", "secret", "SEC1");
    s.set("webhook2", "kinds", "churujin, chicang");
    s.set("webhook2", "mention", "13800000000");
    s.set("webhook2", "on", "1");
    s.set("webhook5", "url", "http://x/hook");
    s.set("webhook5", "kind", "slack");
    s.set("webhook7", "kind", "json");
    std::vector<std::string> skipped;
    // Only webhook2 comes back: webhook5's kind is unknown and webhook7 has no url. skipped
    // receives one entry.
    const auto hooks = readWebhooks(s, &skipped);
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].number, 2);
    EXPECT_EQ(hooks[0].kind, WebhookKind::DingTalk);
    EXPECT_EQ(hooks[0].secret, "SEC1");
    // The kinds value is split at commas with the space dropped, and sends() then accepts only
    // those codes.
    EXPECT_EQ(hooks[0].kinds, (std::vector<std::string>{"churujin", "chicang"}));
    EXPECT_EQ(hooks[0].mention, std::vector<std::string>{"13800000000"});
    EXPECT_TRUE(hooks[0].on);
    EXPECT_TRUE(hooks[0].sends("chicang"));
    EXPECT_FALSE(hooks[0].sends("ipyujing"));
    EXPECT_EQ(skipped.size(), 1u);

    WebhookConfig copy = hooks[0];
    copy.number = 4;
    writeWebhook(s, copy);
    removeWebhook(s, 2);
    // A new store read from the file shows that both the write under number 4 and the removal of 2
    // reached the file.
    const auto after = readWebhooks(SettingsStore(settings.file()));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].number, 4);
    EXPECT_EQ(after[0].kinds, copy.kinds);
}

}  // namespace
}  // namespace vantrell
