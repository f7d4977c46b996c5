/*
 * Starts a ConsoleServer on a loopback port with a FixedClock installed as the Clock instance,
 * then drives it with httplib clients over plain HTTP and TLS. Signing in at /api/login returns a
 * session cookie and a CSRF token. Later requests send the cookie, and POSTs also send the token
 * as X-CSRF-Token. The tests check status codes and security headers, idle expiry and sign-out,
 * lockout after failed sign-ins, alarm handling through a JournalDesk over SQLite, and the
 * snapshot event stream. The fixture installs the clock before any server exists and destroys the
 * server before removing the clock.
 */
#include "core/console/console_server.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/console/journal_desk.h"
#include "core/console/password_hash.h"
#include "core/journal/sqlite_store.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

using nlohmann::json;

// Published right after start: /api/snapshot returns it word for word, and the event stream sends
// it first.
constexpr const char* kSnapshot = R"({"labels":{"xianjia":"3800"}})";

// Two users, one with the Operator role and one with the Viewer role. Each password is the name
// followed by "-pw", stored only as its hashPassword result.
class Directory : public ConsoleUserDirectory {
  public:
    Directory() {
        for (const auto& [name, role] :
             {std::pair{"王芳", ConsoleRole::Operator}, std::pair{"李强", ConsoleRole::Viewer}})
            users_[name] = ConsoleUser{name, role, hashPassword(std::string(name) + "-pw")};
    }
    // An unknown name gives nullopt; the table below expects 401 for it, the same as a wrong
    // password.
    std::optional<ConsoleUser> findUser(const std::string& name) override {
        const auto it = users_.find(name);
        if (it == users_.end()) return std::nullopt;
        return it->second;
    }

  private:
    std::map<std::string, ConsoleUser> users_;
};

// A console on a free loopback port, with a clock that tests move.
class Console : public ::testing::Test {
  protected:
    // Installed before the server is built, so every time the server reads follows advanceMs.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override {
        // The server goes first, so it is gone by the time the clock it reads is uninstalled.
        server.reset();
        Clock::setInstance(nullptr);
    }
    // start() returns the port actually bound, which client() connects to. The snapshot is
    // published at once so that /api/snapshot has something to return.
    void start(ConsoleServerOptions o = {}) {
        server = std::make_unique<ConsoleServer>(ConsoleServer::Sources{users}, o);
        port = server->start();
        server->publishSnapshot(kSnapshot);
    }
    httplib::Client client() const { return httplib::Client("127.0.0.1", port); }

    // Signs in; returns the cookie header and the CSRF token.
    std::pair<std::string, std::string> signIn(const std::string& user) {
        auto res =
            client().Post("/api/login", json{{"user", user}, {"password", user + "-pw"}}.dump(),
                          "application/json");
        EXPECT_TRUE(res && res->status == 200) << user;
        // On a failed sign-in the failure is recorded and an empty pair is returned, so callers
        // send an empty Cookie header and get 401.
        if (!res || res->status != 200) return {};
        const std::string setCookie = res->get_header_value("Set-Cookie");
        // The Set-Cookie value is cut at its first ';', which keeps "name=token" and drops
        // attributes such as HttpOnly.
        return {setCookie.substr(0, setCookie.find(';')), json::parse(res->body)["csrf"]};
    }

    // 2026-03-02 09:31:05, the same day as the journal rows in ConsoleAlarms.
    FixedClock clock{LocalDateTime{2026, 3, 2, 9, 31, 5}};
    Directory users;
    std::unique_ptr<ConsoleServer> server;
    int port = 0;
};

TEST_F(Console, ASignInOpensASessionThatTheApiAsksFor) {
    start();
    auto res =
        client().Post("/api/login", R"({"user":"王芳","password":"王芳-pw"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const json body = json::parse(res->body);
    EXPECT_EQ(body["role"], "operator");
    // The CSRF token is 64 characters long.
    EXPECT_EQ(body["csrf"].get<std::string>().size(), 64u);
    const std::string setCookie = res->get_header_value("Set-Cookie");
    EXPECT_NE(setCookie.find("; HttpOnly"), std::string::npos) << setCookie;
    EXPECT_NE(setCookie.find("; SameSite=Strict"), std::string::npos) << setCookie;
    // No Secure attribute without TLS; the TLS test expects "; Secure".
    EXPECT_EQ(setCookie.find("Secure"), std::string::npos) << "plain HTTP on loopback";
    EXPECT_EQ(res->body.find("王芳-pw"), std::string::npos);
    // "vantrell_session=" is 17 characters, so this takes the 64-character session token and
    // checks that it is not in the body.
    EXPECT_EQ(res->body.find(setCookie.substr(17, 64)), std::string::npos)
        << "the session token travels only in the cookie";

    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    // An unrelated cookie placed first shows the session cookie is found anywhere in the header.
    auto snap = client().Get("/api/snapshot", {{"Cookie", "a=b; " + cookie}});
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->status, 200);
    EXPECT_EQ(snap->body, kSnapshot);
}

// Each request of a table, from a client signed in as `as` (empty: not signed in).
struct ApiCase {
    std::string what;
    std::string as;
    std::string method, path, body;
    bool csrf;  // sends the session's X-CSRF-Token
    int status;
};

// Each case runs in its own fixture with a new server, so a sign-out or a failed sign-in does not
// carry over to the next case.
const ApiCase kApiCases[] = {
    {"no session", "", "GET", "/api/snapshot", "", false, 401},
    {"a made-up cookie", "forged", "GET", "/api/snapshot", "", false, 401},
    {"sign-out without session", "", "POST", "/api/logout", "", false, 401},
    {"sign-out without CSRF token", "王芳", "POST", "/api/logout", "", false, 403},
    {"sign-out with a wrong CSRF token", "王芳", "POST", "/api/logout", "", false, 403},
    {"sign-out", "李强", "POST", "/api/logout", "", true, 200},
    {"wrong password", "", "POST", "/api/login", R"({"user":"王芳","password":"x"})", false, 401},
    {"unknown user", "", "POST", "/api/login", R"({"user":"nobody","password":"x"})", false, 401},
    {"not JSON", "", "POST", "/api/login", "user=王芳&password=王芳-pw", false, 400},
    {"no such page", "王芳", "GET", "/api/nothing", "", false, 404},
};

// Parameterised over kApiCases, with the Console fixture's server and clock.
class ConsoleApi : public Console, public ::testing::WithParamInterface<ApiCase> {};

TEST_P(ConsoleApi, AnswersWithTheStatusAndTheSafetyHeaders) {
    const ApiCase& c = GetParam();
    start();
    httplib::Headers headers;
    std::string csrf;
    if (c.as == "forged") {
        // The same length as a real token, but never issued by the server.
        headers.emplace("Cookie", "vantrell_session=" + std::string(64, 'a'));
    } else if (!c.as.empty()) {
        auto [cookie, token] = signIn(c.as);
        headers.emplace("Cookie", cookie);
        csrf = token;
        // This case and the "without CSRF token" case both have csrf false. This one is told apart
        // by its text and sends "x" as the token.
        if (c.what.find("wrong CSRF") != std::string::npos) headers.emplace("X-CSRF-Token", "x");
    }
    // The token of this client's own session, empty when not signed in.
    if (c.csrf) headers.emplace("X-CSRF-Token", csrf);
    auto res = c.method == "GET" ? client().Get(c.path, headers)
                                 : client().Post(c.path, headers, c.body, "application/json");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    // The three headers are expected on every answer, errors included.
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"), "default-src 'self'");
    EXPECT_EQ(res->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(res->body.find("-pw"), std::string::npos) << "no password in an answer";
    // The token is known only after a sign-in, and even then it must not show up in any answer.
    if (!csrf.empty()) {
        EXPECT_EQ(res->body.find(csrf), std::string::npos) << c.what;
    }
}

// Each case's text becomes its test name.
INSTANTIATE_TEST_SUITE_P(Cases, ConsoleApi, ::testing::ValuesIn(kApiCases),
                         [](const auto& info) { return testing::caseName(info.param.what); });

TEST_F(Console, ASignedOutOrIdleSessionIsOver) {
    // The fifth option is the idle limit in milliseconds, here 60 s. Port 0 lets start() choose a
    // free port.
    start({"127.0.0.1", 0, "", "", 60'000});
    const auto [cookie, csrf] = signIn("王芳");
    const auto [other, unused] = signIn("李强");
    auto snap = [&](const std::string& c) {
        return client().Get("/api/snapshot", {{"Cookie", c}})->status;
    };
    // Each request resets a session's idle time. The request at 59 s keeps the first session alive
    // at 118 s, while the second session, unused since sign-in, is 118 s idle, past 60 s.
    clock.advanceMs(59'000);
    EXPECT_EQ(snap(cookie), 200) << "59 s idle";
    clock.advanceMs(59'000);
    EXPECT_EQ(snap(cookie), 200) << "59 s after the last request";
    EXPECT_EQ(snap(other), 401) << "118 s idle";
    auto out = client().Post("/api/logout", {{"Cookie", cookie}, {"X-CSRF-Token", csrf}}, "",
                             "application/json");
    ASSERT_TRUE(out);
    // Max-Age=0 tells the browser to drop the cookie right away.
    EXPECT_NE(out->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_EQ(snap(cookie), 401) << "signed out";
}

TEST_F(Console, FiveFailedSignInsLockTheNameOut) {
    start();
    auto signInWith = [&](const std::string& password) {
        return client()
            .Post("/api/login", json{{"user", "王芳"}, {"password", password}}.dump(),
                  "application/json")
            ->status;
    };
    // Five wrong passwords in a row for the same name, each answered 401.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(signInWith("guess" + std::to_string(i)), 401);
    // Once locked, the name gets 429 before the password is even checked.
    EXPECT_EQ(signInWith("王芳-pw"), 429) << "locked, the right password too";
    // 15 minutes on the fixture clock end the lock.
    clock.advanceMs(15 * 60 * 1000);
    EXPECT_EQ(signInWith("王芳-pw"), 200) << "15 minutes on";
}

// A self-signed certificate for 127.0.0.1, made by the openssl tool.
void makeCertificate(const std::filesystem::path& dir) {
    // -nodes leaves the key unencrypted so the server can read it without a passphrase. The paths
    // are in single quotes for the shell, and openssl's output goes to /dev/null.
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" +
        (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST_F(Console, WithACertificateItSpeaksOnlyTls) {
    testing::TempDir dir("console-tls");
    makeCertificate(dir.path());
    // Certificate and key paths put the server on TLS.
    start({"127.0.0.1", 0, (dir.path() / "cert.pem").string(), (dir.path() / "key.pem").string()});
    httplib::SSLClient tls("127.0.0.1", port);
    // The certificate is self-signed, so the client does not verify it.
    tls.enable_server_certificate_verification(false);
    auto res =
        tls.Post("/api/login", R"({"user":"王芳","password":"王芳-pw"})", "application/json");
    ASSERT_TRUE(res) << "TLS sign-in";
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    auto plain = client().Get("/api/snapshot");
    // A request without a cookie would get 401 from an HTTP listener. The test passes if there is
    // no answer, or an answer with any other status.
    EXPECT_FALSE(plain && plain->status == 401) << "plain HTTP is not answered";
}

TEST_F(Console, ACertificateThatCannotBeReadStopsTheStart) {
    testing::TempDir dir("console-tls");
    // Neither file exists, so start() throws before serving anything.
    EXPECT_THROW(start({"127.0.0.1", 0, (dir.path() / "none.pem").string(),
                        (dir.path() / "none.key").string()}),
                 std::runtime_error);
}

// A console over a SQLite journal holding two alarms of 2026-03-02.
class ConsoleAlarms : public Console {
  protected:
    // Both rows are stored before the desk takes the store. The server gets the desk and is
    // started directly, without start(), so no snapshot is published.
    void SetUp() override {
        Console::SetUp();
        auto store = std::make_unique<SqliteStore>(dir.path() / "journal.sqlite");
        for (const char* text : {"客户甲出金60000元", "客户乙入金70000元"}) {
            JournalRow row;
            row.at = "2026-03-02 09:30:00";
            row.kind = "churujin";
            row.text = text;
            ids.push_back(store->insert(row));
        }
        desk = std::make_unique<JournalDesk>(std::move(store), "desk-7");
        server = std::make_unique<ConsoleServer>(ConsoleServer::Sources{users, desk.get()},
                                                 ConsoleServerOptions{});
        port = server->start();
    }
    // A POST of body to path as user (empty: no session), with the session's CSRF token.
    int post(const std::string& user, const std::string& path, const json& body) {
        httplib::Headers headers;
        if (!user.empty()) {
            const auto [cookie, csrf] = signIn(user);
            headers = {{"Cookie", cookie}, {"X-CSRF-Token", csrf}};
        }
        auto res = client().Post(path, headers, body.dump(), "application/json");
        return res ? res->status : -1;
    }
    json alarms(const std::string& query) {
        // Reads as the viewer, which shows that reading alarms needs no operator role.
        const auto [cookie, csrf] = signIn("李强");
        auto res = client().Get("/api/alarms?" + query, {{"Cookie", cookie}});
        EXPECT_TRUE(res && res->status == 200) << query;
        // With exceptions off, a body that is not JSON becomes a discarded value instead of
        // throwing.
        return res ? json::parse(res->body, nullptr, false) : json();
    }

    testing::TempDir dir{"console-alarms"};
    std::vector<long long> ids;
    std::unique_ptr<JournalDesk> desk;
};

TEST_F(ConsoleAlarms, AnOperatorHandlesAlarmsAViewerOnlyReadsThem) {
    // The outcome 可疑 needs a note; the third case shows it is refused without one.
    const json suspicious = {{"ids", {ids[0]}}, {"outcome", "可疑"}, {"note", "同一IP三个账户"}};
    struct Case {
        std::string what, user, path;
        json body;
        int status;
    };
    // Order matters: every refused request comes first, so only the operator's acknowledgment
    // changes ids[0], and the note goes only to ids[1].
    const Case cases[] = {
        {"a viewer's acknowledgment", "李强", "/api/alarms/ack", suspicious, 403},
        {"no session", "", "/api/alarms/ack", suspicious, 401},
        {"suspicious without a note",
         "王芳",
         "/api/alarms/ack",
         {{"ids", {ids[0]}}, {"outcome", "可疑"}},
         400},
        {"an outcome of its own",
         "王芳",
         "/api/alarms/ack",
         {{"ids", {ids[0]}}, {"outcome", "还行"}},
         400},
        {"ids not numbers", "王芳", "/api/alarms/ack", {{"ids", {"x"}}, {"outcome", "正常"}}, 400},
        {"an operator's acknowledgment", "王芳", "/api/alarms/ack", suspicious, 200},
        {"a note", "王芳", "/api/alarms/note", {{"ids", {ids[1]}}, {"note", "已电话核实"}}, 200},
    };
    // Each case signs in again as its user and sends that session's token.
    for (const Case& c : cases) EXPECT_EQ(post(c.user, c.path, c.body), c.status) << c.what;

    const json day = alarms("day=2026-03-02");
    ASSERT_TRUE(day.is_array() && day.size() == 2u) << day.dump();
    for (const json& row : day) {
        // Only the acknowledged row is checked in detail.
        if (row["id"] != ids[0]) continue;
        EXPECT_EQ(row["outcome"], "可疑");
        // The name is the one that is signed in; the request body never names who acted.
        EXPECT_EQ(row["acknowledgedBy"], "王芳") << "the signed-in name";
        EXPECT_EQ(row["kindName"], "出入金");
        // One action, the acknowledgment with its note.
        ASSERT_EQ(row["actions"].size(), 1u);
        EXPECT_EQ(row["actions"][0]["by"], "王芳");
        EXPECT_EQ(row["actions"][0]["note"], "同一IP三个账户");
    }
    EXPECT_EQ(alarms("day=2026-03-02&state=suspicious").size(), 1u);
    // ids[1] has a note but is still unacknowledged, so one row; the state=suspicious query finds
    // only ids[0].
    EXPECT_EQ(alarms("day=2026-03-02&state=unacknowledged").size(), 1u);
    EXPECT_EQ(alarms("day=2026-03-03").size(), 0u);

    const auto [cookie, csrf] = signIn("李强");
    // A date without zero padding, a state value that is not accepted, and something that is not a
    // date: each is refused with 400.
    for (const char* bad : {"day=2026-3-2", "day=2026-03-02&state=all", "day=x"})
        EXPECT_EQ(client().Get(std::string("/api/alarms?") + bad, {{"Cookie", cookie}})->status,
                  400)
            << bad;
}

// The event stream sends each snapshot published, and ends with the sign-out.
TEST_F(Console, TheEventStreamSendsEachSnapshotPublished) {
    start();
    const auto [cookie, csrf] = signIn("李强");
    std::mutex mutex;
    std::string received;
    // The cookie is copied into the thread, so the reader has its own string.
    std::thread reader([&, cookie = cookie] {
        httplib::Client c("127.0.0.1", port);
        // A 10 s read timeout bounds the thread if "第二" never arrives.
        c.set_read_timeout(10, 0);
        c.Get("/api/events", {{"Cookie", cookie}}, [&](const char* data, std::size_t size) {
            std::lock_guard lock(mutex);
            received.append(data, size);
            // Returning false stops the read once "第二" is in, which ends the request and lets join
            // return.
            return received.find("第二") == std::string::npos;
        });
    });
    auto has = [&](const std::string& text) {
        // Up to 200 tries 20 ms apart, about 4 s, with the lock held only while looking.
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(mutex);
                if (received.find(text) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    // A new reader first gets the snapshot already published.
    EXPECT_TRUE(has(std::string("event: snapshot\ndata: ") + kSnapshot + "\n\n"))
        << "the last snapshot at once";
    server->publishSnapshot("{\"log\":[\"第一\"],\n\"x\":1}");
    // A snapshot with a line break is sent as one "data:" line for each of its lines, and a blank
    // line ends the event.
    EXPECT_TRUE(has("data: {\"log\":[\"第一\"],\ndata: \"x\":1}\n\n")) << "a line each";
    server->publishSnapshot("{\"log\":[\"第二\"]}");
    // The reader stops after "第二", so this join waits only for that event.
    reader.join();
    std::lock_guard lock(mutex);
    EXPECT_NE(received.find("第二"), std::string::npos);
}

TEST(ConsoleSessionToken, FindsTheCookieAmongOthers) {
    struct Case {
        std::string header, token;
    };
    // Only a cookie named exactly vantrell_session counts: the "x" prefix, an empty header and
    // other cookies all give an empty token.
    for (const Case& c :
         {Case{"vantrell_session=abc", "abc"}, Case{"a=1; vantrell_session=abc; b=2", "abc"},
          Case{"xvantrell_session=abc", ""}, Case{"", ""}, Case{"a=1;b=2", ""}})
        EXPECT_EQ(consoleSessionToken(c.header), c.token) << c.header;
}

}  // namespace
}  // namespace vantrell
