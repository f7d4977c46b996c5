/*
 * Drives the simulated member site over loopback HTTP through the SimFixture helpers (post, get,
 * signIn, sessionId, control) and checks what a client of the real site would see. The tests cover
 * login cookies, session checks on every task page, each page's encoding and markers, paging, and
 * the side services: SMS gateway, webhook robots, IP location and update server. Calls to /sim/
 * endpoints change the server's state, so they only affect requests made after them in the same
 * test. Bodies of non-JSON pages arrive as GB18030 and are decoded before any Chinese text is
 * searched.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/alerts/webhook_sink.h"
#include "core/base/text_codec.h"
#include "sim_fixture.h"

namespace vantrell::sim {
namespace {

const std::string kLoginTitle = "会员管理系统登录";

// A failed request counts as not a login page, so assertions that expect the login page fail
// rather than pass on a dropped connection.
bool isLoginPage(const httplib::Result& res) {
    return res && gb18030ToUtf8(res->body).find(kLoginTitle) != std::string::npos;
}

// Counts overlapping occurrences, because each search restarts one byte after the last match:
// "aaa" holds "aa" twice.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

using SimServerTest = SimFixture;

TEST_F(SimServerTest, LoginSetsBothCookiesAndRedirectsToTheSurfacePage) {
    auto res = post("/member/logon.jsp", "username=demo&password=demo");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), "/member/common/surface/index.jsp");
    std::string jsession, dwr;
    for (std::size_t i = 0; i < res->get_header_value_count("Set-Cookie"); ++i) {
        const std::string c = res->get_header_value("Set-Cookie", i);
        // rfind with position 0 only matches at the start, so this is a prefix test on each
        // Set-Cookie value.
        if (c.rfind("JSESSIONID=", 0) == 0) jsession = c;
        if (c.rfind("DWRSESSIONID=", 0) == 0) dwr = c;
    }
    EXPECT_NE(jsession.find("HttpOnly"), std::string::npos) << jsession;
    ASSERT_FALSE(dwr.empty());
    // The second cookie must stay readable by page scripts, so it must not carry HttpOnly, unlike
    // the session cookie.
    EXPECT_EQ(dwr.find("HttpOnly"), std::string::npos) << "scripts must see " << dwr;

    const std::string cookie = signIn();
    const std::string aid = sessionId(cookie);
    EXPECT_GE(aid.size(), 10u);
    // Two sign-ins must give two distinct ids, otherwise the cross-session check in the next test
    // proves nothing.
    EXPECT_NE(aid, sessionId(signIn())) << "each session has its own id";
}

TEST_F(SimServerTest, WrongPasswordShowsTheFormAgainWithAnError) {
    auto res = post("/member/logon.jsp", "username=demo&password=wrong");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // A refused login sets no cookie, so the surface page below still falls back to the login
    // form.
    EXPECT_EQ(res->get_header_value_count("Set-Cookie"), 0u);
    EXPECT_NE(gb18030ToUtf8(res->body).find("用户名或密码错误"), std::string::npos);
    EXPECT_TRUE(isLoginPage(get("/member/common/surface/index.jsp")));
}

// For each task, the three bad combinations (no cookie, wrong id, id from another live session)
// must give the login page before the correct pair is accepted; the expiry event comes last
// because it ends the sessions the loop needs.
TEST_F(SimServerTest, EveryTaskPageChecksCookieAndSessionId) {
    const std::string cookie = signIn();
    const std::string aid = sessionId(cookie);
    const std::string otherCookie = signIn();  // a live session, but not the one of aid
    for (const auto& t : taskRequests()) {
        SCOPED_TRACE(t.task);
        // The id goes into both target and body, so the server can compare it with the session
        // behind the cookie.
        const std::string target = withAid(t.target, aid);
        EXPECT_TRUE(isLoginPage(post(target, withAid(t.body, aid)))) << "no cookie";
        EXPECT_TRUE(isLoginPage(post(target, withAid(t.body, "wrong"), cookie))) << "wrong id";
        EXPECT_TRUE(isLoginPage(post(target, withAid(t.body, aid), otherCookie)))
            << "id of another session";
        auto res = post(target, withAid(t.body, aid), cookie);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_FALSE(isLoginPage(res));
    }
    // After expiry, even the pair that was accepted in the loop must be refused.
    control("/sim/event", R"({"event":"expire"})");
    const auto& first = taskRequests().front();
    EXPECT_TRUE(isLoginPage(post(first.target, withAid(first.body, aid), cookie)))
        << "an expired session";
}

TEST_F(SimServerTest, EachPageAnswersInItsTasksEncodingWithItsMarkers) {
    const std::string cookie = signIn();
    const std::string aid = sessionId(cookie);
    // Keyed by task number; only non-JSON tasks are looked up, and markers.at throws for a
    // non-JSON task missing from this map.
    const std::map<int, std::string> markers = {
        {10, "<tbody id=\"ec_table_body\" >"},
        {20, "recordKey=\""},
        {22, "width=\"13%\"   >"},
        {23, "<tr  align=center onclick=\"selectTr();\">"},
        {30, "<td style=\"text-align:right;\"  width=\"5%\"   >"}};
    for (const auto& t : taskRequests()) {
        SCOPED_TRACE(t.task);
        auto res = post(withAid(t.target, aid), withAid(t.body, aid), cookie);
        ASSERT_TRUE(res);
        const std::string type = res->get_header_value("Content-Type");
        if (t.json) {
            EXPECT_NE(type.find("charset=UTF-8"), std::string::npos) << type;
            EXPECT_TRUE(isValidUtf8(res->body));
            const auto doc = nlohmann::json::parse(res->body);
            // Task 1 answers a bare JSON array; the other JSON tasks answer an object with
            // pageInfo and data.
            if (t.task == 1) {
                ASSERT_TRUE(doc.is_array());
                EXPECT_NE(res->body.find("现货白银"), std::string::npos);
            } else {
                EXPECT_GT(doc["pageInfo"]["totalRecords"].get<int>(), 0);
                EXPECT_FALSE(doc["data"].empty());
            }
        } else {
            EXPECT_NE(type.find("charset=GBK"), std::string::npos) << type;
            // Chinese text in GB18030 bytes cannot be valid UTF-8, so passing this shows the page
            // was not sent as UTF-8.
            EXPECT_FALSE(isValidUtf8(res->body)) << "Chinese text in GB18030 bytes";
            const std::string text = gb18030ToUtf8(res->body);
            // Re-encoding the decoded text must give the exact bytes back; a lost or replaced byte
            // during decoding would break the equality.
            EXPECT_EQ(utf8ToGb18030(text), res->body) << "every byte sequence is GB18030";
            EXPECT_NE(text.find(markers.at(t.task)), std::string::npos);
        }
    }
}

// The three lists name their paging fields differently (page/pagesize, pageSize, ec_crd/ec_rd),
// and each must be honoured.
TEST_F(SimServerTest, PagesHonourTheRequestedPageSize) {
    const std::string cookie = signIn();
    const std::string aid = sessionId(cookie);
    auto online = post("/member/monitor/useronline!data.action",
                       "AUsessionId=" + aid + "&page=1&pagesize=3", cookie);
    ASSERT_TRUE(online);
    const auto doc = nlohmann::json::parse(online->body);
    EXPECT_EQ(doc["data"].size(), 3u);
    EXPECT_GT(doc["pageInfo"]["totalRecords"].get<int>(), 3);

    auto transfers = post("/member/bankInterface/moneyInfo/list.jsp?AUsessionId=" + aid,
                          "AUsessionId=" + aid + "&pageSize=2", cookie);
    ASSERT_TRUE(transfers);
    EXPECT_EQ(count(transfers->body, "<tr  align=center onclick=\"selectTr();\">"), 2u);

    auto funds = post("/member/query/queryCustomerFundSearch/list.action",
                      "AUsessionId=" + aid + "&ec_crd=5&ec_rd=5", cookie);
    ASSERT_TRUE(funds);
    // Five data rows plus the header row give six closing row tags.
    EXPECT_EQ(count(gb18030ToUtf8(funds->body), "</tr>"), 5u + 1u) << "five rows and the head";
}

class WholePagesTest : public SimFixture {
    // Same world as stillOptions, but with wholePages set, so every list ignores the requested
    // page size.
    ServerOptions options() override {
        ServerOptions o = stillOptions();
        o.wholePages = true;
        return o;
    }
};

TEST_F(WholePagesTest, ListsHoldEveryRowWhateverPageSizeIsAsked) {
    const std::string cookie = signIn();
    const std::string aid = sessionId(cookie);
    for (const char* target :
         {"/member/monitor/useronline!data.action", "/member/monitor/customerhold!hold.action"}) {
        SCOPED_TRACE(target);
        auto page = post(target, "AUsessionId=" + aid + "&page=1&pagesize=3", cookie);
        ASSERT_TRUE(page);
        const auto doc = nlohmann::json::parse(page->body);
        // Asked for 3 rows, the list returns more, and data holds exactly totalRecords entries.
        EXPECT_GT(doc["data"].size(), 3u);
        EXPECT_EQ(doc["data"].size(), doc["pageInfo"]["totalRecords"].get<std::size_t>());
    }
    auto funds = post("/member/query/queryCustomerFundSearch/list.action",
                      "AUsessionId=" + aid + "&ec_crd=5&ec_rd=5", cookie);
    ASSERT_TRUE(funds);
    // 60 customer rows plus the header row give 61 closing tags even though ec_rd asked for 5.
    EXPECT_EQ(count(gb18030ToUtf8(funds->body), "</tr>"), 60u + 1u)
        << "every customer and the head";
}

TEST_F(SimServerTest, SmsGatewayConfirmsOnlyTheConfiguredAccount) {
    const std::string success = "<response><error>0</error><message></message></response>";
    struct Case {
        const char* name;
        std::string query;
        bool ok;
    } cases[] = {
        {"configured account", "cdkey=7KQX-RTN-4826-WPLDV&password=qTranbZoPe&phone=13800000000",
         true},
        {"two numbers",
         "cdkey=7KQX-RTN-4826-WPLDV&password=qTranbZoPe&phone=13800000000,13900000000", true},
        {"wrong password", "cdkey=7KQX-RTN-4826-WPLDV&password=qTranbZoPX&phone=13800000000",
         false},
        {"wrong key", "cdkey=7KQX-RTN-4826-WPLDW&password=qTranbZoPe&phone=13800000000", false},
        {"no phone", "cdkey=7KQX-RTN-4826-WPLDV&password=qTranbZoPe&phone=", false},
    };
    // Every case sends the same URL-encoded message; '+' decodes to a space and %7E, %25 to '~'
    // and '%', as the check on sms[0] confirms.
    for (const auto& c : cases) {
        auto res = get("/sdkproxy/sendsms.action?" + c.query +
                       "&message=%E5%A4%A7%E8%B5%84%E9%87%91+a%7E%25");
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->body.find(success) != std::string::npos, c.ok)
            << c.name << ": " << res->body;
    }
    // The log holds one entry per request, refused ones included, since its size must equal the
    // number of cases.
    auto sms = nlohmann::json::parse(get("/sim/sms")->body);
    ASSERT_EQ(sms.size(), std::size(cases));
    EXPECT_EQ(sms[0]["message"], "大资金 a~%");
    EXPECT_EQ(sms[1]["phone"], "13800000000,13900000000");
    // The stored entry must not contain the password sent in the query.
    EXPECT_EQ(sms[0].dump().find("qTranbZoPe"), std::string::npos) << "the password is not kept";
}

TEST_F(SimServerTest, RobotsAnswerLikeTheirServicesAndRecordWhatTheyReceived) {
    AlarmEvent deposit;
    deposit.at = "2026-03-02 09:31:05";
    deposit.kind = "churujin";
    deposit.text = "客户入金";
    const WebhookMessage message{{deposit}, "desk"};
    // Each kind sends twice: first accepted, then refused after the robot is told to fail once.
    // The log therefore alternates ok true and false, which the i % 2 check relies on.
    for (const auto kind :
         {WebhookKind::WeCom, WebhookKind::DingTalk, WebhookKind::Feishu, WebhookKind::Json}) {
        WebhookConfig c;
        c.number = 1;
        c.kind = kind;
        c.url = server->baseUrl() + "/robot/" + webhookKindName(kind) + "?key=k1";
        // Only the second kind gets a secret, so only its entries can be signed.
        c.secret = kind == WebhookKind::DingTalk ? "SECx" : "";
        EXPECT_EQ(sendWebhookMessage(c, message, Timeouts::both(std::chrono::seconds(5))), "")
            << webhookKindName(kind);
        control("/sim/robot/fail?kind=" + webhookKindName(kind) + "&count=1");
        EXPECT_NE(sendWebhookMessage(c, message, Timeouts::both(std::chrono::seconds(5))), "")
            << webhookKindName(kind) << " refuses on command";
    }
    const auto received = nlohmann::json::parse(get("/sim/webhooks")->body);
    ASSERT_EQ(received.size(), 8u);
    for (std::size_t i = 0; i < received.size(); ++i) {
        const std::string kind = received[i]["kind"];
        // The json kind records the bare text; every other kind records the time, a space, then
        // the text.
        EXPECT_EQ(received[i]["text"], kind == "json" ? "客户入金" : "2026-03-02 09:31:05 客户入金")
            << kind;
        EXPECT_EQ(received[i]["ok"], i % 2 == 0) << kind;
    }
    // Entry 2 is the second kind's accepted send, the one made with a secret; entry 4 is the third
    // kind's, made without one.
    EXPECT_EQ(received[2]["signed"], true) << "dingtalk with its secret";
    EXPECT_EQ(received[4]["signed"], false);
}

TEST_F(SimServerTest, IpLocationIsFixedPerAddressAndFindsTheWatchedPlace) {
    // Extracts the value between "location":" and the next quote in the response body.
    const auto location = [&](const std::string& ip) {
        auto res = get("/api.php?query=" + ip + "&co=&resource_id=6006");
        EXPECT_TRUE(res);
        const std::string marker = "\"location\":\"";
        const auto p = res->body.find(marker);
        EXPECT_NE(p, std::string::npos) << res->body;
        const auto start = p + marker.size();
        return res->body.substr(start, res->body.find('"', start) - start);
    };
    EXPECT_NE(location("60.216.10.20").find("泰安"), std::string::npos);
    EXPECT_NE(location("124.133.1.2").find("泰安"), std::string::npos);
    // A repeated query for one address must give the same place each time.
    EXPECT_EQ(location("58.38.134.42"), location("58.38.134.42"));
    EXPECT_EQ(location("58.38.134.42").find("泰安"), std::string::npos);
    // A private-range address still gets some non-empty place.
    EXPECT_FALSE(location("10.0.0.172").empty());
}

TEST_F(SimServerTest, RequestsAreRecordedAsReceived) {
    control("/sim/requests/clear");
    const std::string cookie = signIn();
    const std::string aid = sessionId(cookie);
    const std::string body = "AUsessionId=" + aid + "&s_time=2024-05-15&pageSize=15";
    post("/member/bankInterface/moneyInfo/list.jsp?AUsessionId=" + aid, body, cookie);
    auto list = nlohmann::json::parse(
        get("/sim/requests?path=/member/bankInterface/moneyInfo/list.jsp")->body);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["method"], "POST");
    EXPECT_EQ(list[0]["query"], "AUsessionId=" + aid);
    EXPECT_EQ(list[0]["body"], body);
    EXPECT_EQ(list[0]["cookie"], cookie);
    auto all = nlohmann::json::parse(get("/sim/requests")->body);
    // signIn makes two requests (login and surface page) and the task post a third; the clear,
    // control and query calls under /sim/ are not counted.
    EXPECT_EQ(all.size(), 3u) << "login, surface page and the task page; /sim/ is not recorded";
}

TEST_F(SimServerTest, FaultsSpoilAnswersOfOneEndpoint) {
    const std::string cookie = signIn();
    const std::string aid = sessionId(cookie);
    const std::string path = "/member/monitor/customerhold!sum.action";
    const std::string body = "AUsessionId=" + aid;

    // count=1 spoils exactly one answer, and the next request is served normally.
    control("/sim/fault?endpoint=" + path + "&mode=close&count=1");
    EXPECT_FALSE(post(path, body, cookie)) << "connection closed without an answer";
    EXPECT_EQ(post(path, body, cookie)->status, 200) << "count=1 spoils one answer";

    // Without a count, the fault stays active until switched off.
    control("/sim/fault?endpoint=" + path + "&mode=500");
    EXPECT_EQ(post(path, body, cookie)->status, 500);
    EXPECT_EQ(post(path, body, cookie)->status, 500) << "no count: until switched off";
    EXPECT_EQ(get("/calendar/")->status, 200) << "other endpoints are untouched";

    control("/sim/fault?endpoint=" + path + "&mode=login");
    EXPECT_TRUE(isLoginPage(post(path, body, cookie)));

    control("/sim/fault?endpoint=" + path + "&mode=garbage");
    EXPECT_FALSE(nlohmann::json::accept(post(path, body, cookie)->body));

    control("/sim/fault?endpoint=" + path + "&mode=wrongenc");
    EXPECT_FALSE(isValidUtf8(post(path, body, cookie)->body)) << "JSON in GB18030";

    control("/sim/fault?endpoint=" + path + "&mode=truncate");
    EXPECT_FALSE(post(path, body, cookie)) << "half an answer, then the connection ends";

    control("/sim/fault?endpoint=" + path + "&mode=hang&seconds=3");
    // A 300 ms read time-out against a 3 s hang makes the request fail; the 5 s time-out is
    // restored so that later posts do not time out too.
    client->set_read_timeout(0, 300 * 1000);
    EXPECT_FALSE(post(path, body, cookie)) << "no answer within the read time-out";
    client->set_read_timeout(5, 0);

    // endpoint=* with mode=off clears the faults of every endpoint.
    control("/sim/fault?endpoint=*&mode=off");
    auto res = post(path, body, cookie);
    ASSERT_TRUE(res);
    EXPECT_TRUE(nlohmann::json::parse(res->body).is_array());

    // An unknown mode is refused with status 400.
    auto bad = client->Post("/sim/fault?endpoint=x&mode=explode", "", "text/plain");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

TEST_F(SimServerTest, UpdateServerServesTheManifestAndArchiveAsSet) {
    const std::string base = server->baseUrl();
    // The manifest is version#archive URL#program, and it points at this server's own archive.
    EXPECT_EQ(get("/update/up.inf")->body, "1#" + base + "/update/update.zip#Vantrell");
    auto zip = get("/update/update.zip");
    ASSERT_TRUE(zip);
    // Every zip archive starts with the local file header signature PK\3\4.
    EXPECT_EQ(zip->body.substr(0, 4), std::string("PK\x03\x04", 4));

    control("/sim/update?version=2.0.1&program=Vantrell.exe");
    EXPECT_EQ(get("/update/up.inf")->body, "2.0.1#" + base + "/update/update.zip#Vantrell.exe");
    control("/sim/update/file?name=update.zip", "release bytes");
    EXPECT_EQ(get("/update/update.zip")->body, "release bytes");
    // A manifest posted raw is served byte for byte, including its spaces and CRLF.
    control("/sim/update/manifest", "3 #  http://x/a.zip \r\n#Vantrell");
    EXPECT_EQ(get("/update/up.inf")->body, "3 #  http://x/a.zip \r\n#Vantrell");

    // A file name with an encoded "../" is refused with 400, so uploads cannot leave the update
    // folder.
    auto escape = client->Post("/sim/update/file?name=..%2Fconfig.ini", "x", "text/plain");
    ASSERT_TRUE(escape);
    EXPECT_EQ(escape->status, 400);
    EXPECT_EQ(get("/update/missing.zip")->status, 404);
}

}  // namespace
}  // namespace vantrell::sim
