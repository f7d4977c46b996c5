/*
 * Gives each simulator test a fresh server and an HTTP client aimed at it. SetUp builds the server
 * from options(), starts it, and points the client at the port it reports; TearDown stops it. A
 * test signs in first, then reads the session id from the surface page with that cookie. It fills
 * the id into the task request templates with withAid before posting them. post and get add the
 * cookie only when one is given, while control posts JSON to the simulator's own endpoints and
 * parses the reply.
 */
#include "sim_fixture.h"

namespace vantrell::sim {

// Seed 7, 60 customers, churn off and a clock frozen at 10:30 on 2024-05-15 give the same world on
// each run. The dated request bodies in taskRequests use that same day.
ServerOptions SimFixture::stillOptions() {
    ServerOptions o;
    o.seed = 7;
    o.customers = 60;
    o.churn = Churn::Off;
    o.frozenAt = parseDateTime("2024-05-15 10:30:00");
    o.hangSeconds = 5;
    return o;
}

void SimFixture::SetUp() {
    // options() is virtual, so a derived fixture can swap in another world. start() returns the
    // port actually bound, and the client must use that port.
    server = std::make_unique<SimServer>(options());
    const int port = server->start();
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    // A 5 s read timeout and a 2 s connect timeout keep a stalled server from hanging the test. A
    // failed request comes back as an empty Result, which the callers' EXPECTs report.
    client->set_read_timeout(5, 0);
    client->set_connection_timeout(2, 0);
    client->set_url_encode(false);  // targets are sent exactly as written
}

void SimFixture::TearDown() { server->stop(); }

std::string SimFixture::signIn() {
    auto res = post("/member/logon.jsp", "username=demo&password=demo");
    EXPECT_TRUE(res);
    std::string cookie;
    // Each Set-Cookie value is cut at its first ';' to drop its attributes, and the name=value
    // parts are joined with "; ". For example, "A=1; Path=/" and "B=2" give "A=1; B=2". A failed
    // sign-in skips the loop and returns an empty cookie.
    for (std::size_t i = 0; res && i < res->get_header_value_count("Set-Cookie"); ++i) {
        const std::string c = res->get_header_value("Set-Cookie", i);
        if (!cookie.empty()) cookie += "; ";
        cookie += c.substr(0, c.find(';'));
    }
    return cookie;
}

std::string SimFixture::sessionId(const std::string& cookie) {
    auto res = get("/member/common/surface/index.jsp", cookie);
    EXPECT_TRUE(res);
    if (!res) return {};
    // The id is the text after the marker's opening quote up to the next single quote. A missing
    // page or marker yields an empty string.
    const std::string marker = "var AUsessionId='";
    const auto p = res->body.find(marker);
    EXPECT_NE(p, std::string::npos);
    if (p == std::string::npos) return {};
    const auto start = p + marker.size();
    return res->body.substr(start, res->body.find('\'', start) - start);
}

httplib::Result SimFixture::post(const std::string& target, const std::string& body,
                                 const std::string& cookie) {
    httplib::Headers h;
    if (!cookie.empty()) h.emplace("Cookie", cookie);
    return client->Post(target.c_str(), h, body, "application/x-www-form-urlencoded");
}

httplib::Result SimFixture::get(const std::string& target, const std::string& cookie) {
    httplib::Headers h;
    if (!cookie.empty()) h.emplace("Cookie", cookie);
    return client->Get(target.c_str(), h);
}

// Unlike post, this sends no cookie and also checks for status 200. The body is parsed as JSON,
// and nlohmann's parse throws if it is not JSON, which fails the test.
nlohmann::json SimFixture::control(const std::string& target, const std::string& body) {
    auto res = client->Post(target.c_str(), body, "application/json");
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 200) << target << ": " << res->body;
    return nlohmann::json::parse(res->body);
}

std::string withAid(std::string text, const std::string& aid) {
    // Each "%AID%" (5 characters) is replaced in turn, with the search starting again from the
    // beginning. Text without the placeholder comes back unchanged.
    for (auto p = text.find("%AID%"); p != std::string::npos; p = text.find("%AID%")) {
        text.replace(p, 5, aid);
    }
    return text;
}

const std::vector<TaskRequest>& taskRequests() {
    // The list is built once on the first call and shared by reference. Only entries with json set
    // return JSON; callers decode the other pages from GB18030 before searching them.
    static const std::vector<TaskRequest> requests = {
        {0, "/member/monitor/useronline!data.action",
         "AUsessionId=%AID%&cstid=&desc=1&order=onlinetime&page=1&pagesize=200&rand=1", true},
        {1, "/member/monitor/customerhold!sum.action", "AUsessionId=%AID%&cstid=&dir=&prd=&rand=1",
         true},
        {5, "/member/monitor/membertoucun!sum.action",
         "AUsessionId=%AID%&desc=0&order=memberno&page=1&pagesize=200&rand=1", true},
        {6, "/member/monitor/customerhold!hold.action",
         "AUsessionId=%AID%&cstid=&desc=1&dir=&order=holdtime&page=1&pagesize=200&prd=&rand=1",
         true},
        {10, "/member/query/queryCustomerFundSearch/list.action?sortName=primary.customerNo",
         "ec_i=ec&ec_crd=1000&gnnt_customerName%5Blike%5D=&AUsessionId=%AID%&gnnt_memberIds=&ec_rd="
         "1000",
         false},
        {20, "/member/account/customer/customerList.action",
         "ec_i=ec&ec_crd=1000&gnnt_primary.name%5Blike%5D=&AUsessionId=%AID%&gnnt_memberIds=&ec_rd="
         "1000",
         false},
        {22, "/member/tradeManage/offerBrand/list.action", "AUsessionId=%AID%&ec_crd=15&ec_rd=15",
         false},
        {23, "/member/bankInterface/moneyInfo/list.jsp?AUsessionId=%AID%",
         "AUsessionId=%AID%&e_time=2024-05-15&pageIndex=1&pageSize=15&s_time=2024-05-15", false},
        {30, "/member/report/customerFunds/customerFundsReportQuery.action",
         "ec_i=ec&ec_crd=1000&gnnt_primary.clearDate%5B%3E%3D%5D%5Bdate%5D=2024-05-01&AUsessionId=%"
         "AID%"
         "&gnnt_memberIds=&gnnt_primary.clearDate%5B%3C%3D%5D%5Bdate%5D=2024-05-15&ec_rd=1000",
         false},
    };
    return requests;
}

}  // namespace vantrell::sim
