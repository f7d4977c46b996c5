/*
 * Tests the three ways a poll is found to have reached the login page. isLoginAnswer judges the
 * answer text. isLoginAddress judges the final URL against the login path setting. A full poll
 * runs through CollectEngine against a loopback back office and must report kLoginPageError
 * instead of delivering a parsed result. The fixture pages are decoded in each task's own answer
 * encoding, so they read as they would in the worker.
 */
#include "core/collect/login_page.h"

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"
#include "core/collect/collect_engine.h"
#include "core/collect/live_tasks.h"
#include "core/collect/poll_health.h"
#include "core/collect/task_catalogue.h"
#include "core/settings/settings_store.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;
using testing::NameByWhat;

// A page of the simulated back office, decoded as the worker decodes its task's answers.
std::string simPage(const std::string& name, int index) {
    // taskInfo(Task(index)) supplies the task's answer encoding, so the decoded fixture matches
    // the text the worker would hand to the check.
    return decodeAnswer(testing::fixture("sim/" + name), taskInfo(Task(index)).answerEncoding);
}

struct AnswerCase {
    const char* what;
    int index;  // the task that got the answer
    std::string page;
    bool login;
};

// Lets gtest print a failing case by its description instead of dumping the whole page.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.what; }

class LoginAnswer : public ::testing::TestWithParam<AnswerCase> {};

// In the cases below, login forms must match whatever their quoting, letter case, attribute order
// or form name, even when the form is left unclosed. A password input must not count when it is
// inside JSON data, inside a table row, outside any form or inside a <formula> tag, or when
// "type=password" is only a field's name or another attribute's value.
TEST_P(LoginAnswer, IsKnownByWhatItIsNotByItsFormName) {
    const AnswerCase& c = GetParam();
    // The two trailing arguments are empty in every case, so the verdict rests on the task index
    // and the page alone.
    EXPECT_EQ(isLoginAnswer(c.index, c.page, "", ""), c.login);
}

// clang-format off
const AnswerCase kAnswers[] = {
    {"the simulator's login page for a JSON task", 0, simPage("login.html", 0), true},
    {"the simulator's login page for a report task", 10, simPage("login.html", 10), true},
    {"double quotes and another form name", 6, R"(<form id="loginForm" name="loginForm" method="post"><input type="text" name="user"><input type="password" name="pwd"></form>)", true},
    {"single quotes", 20, "<form name='f1' action='/member/login.do'><input type='password' name='pw'/></form>", true},
    {"no quotes", 22, "<form name=signin action=/member/logon.jsp><input type=password name=pw></form>", true},
    {"upper case tags and attributes", 30, R"(<FORM NAME="LOGIN" METHOD="POST"><INPUT TYPE="PASSWORD" NAME="PW"></FORM>)", true},
    {"upper case without quotes", 23, "<HTML><BODY><FORM NAME=LOGON><INPUT TYPE=PASSWORD NAME=PW></FORM></BODY></HTML>", true},
    {"extra attributes before type", 1, R"(<form class="box"><input class="pw" id="pwd" value="" maxlength=20 type = "Password" /></form>)", true},
    {"a form without a name left open", 5, "<html><body><form method=post>\r\n<input\ttype=password name=p>", true},
    {"a customer named type=password in JSON data", 0, R"({"pageInfo":{"totalRecords":1},"data":[{"name":"type=password"}]})", false},
    {"a customer named with a whole login form in JSON data", 6, R"({"data":[{"name":"<form><input type=password>"}]})", false},
    {"a JSON array holding a login form", 1, "\r\n [{\"prdname\":\"<FORM NAME=x><INPUT TYPE=PASSWORD></FORM>\"}]", false},
    {"a report table with a password word in a cell", 10, "<form id=\"ec\" name=\"ec\"><table><tbody id=\"ec_table_body\" >\r\n<tr><td>type=password</td><td><input type=password name=x></td></tr>\r\n</tbody></table></form>", false},
    {"the transfers page with a password input in a row", 23, "<form name=\"frm\"><table><tr  align=center onclick=\"selectTr();\"><td><input type=\"password\"></td><td>password</td></tr></table><table><tr height=\"22\" align=center><td>合计</td></tr></table></form>", false},
    {"the simulator's online list", 0, simPage("task0.json", 0), false},
    {"the simulator's customer funds page", 10, simPage("task10.html", 10), false},
    {"the simulator's transfers page", 23, simPage("task23.html", 23), false},
    {"the simulator's quote page", 22, simPage("task22.html", 22), false},
    {"a field named password that is not a password input", 20, "<form name=search><input type=text name=password></form>", false},
    {"type=password inside another attribute", 20, R"(<form><input value="type=password" data-type=password title='type=password'></form>)", false},
    {"a password input outside any form", 30, "<input type=password><form name=f><input type=text></form>", false},
    {"a formula tag is no form", 30, "<formula><input type=password></formula>", false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Answers, LoginAnswer, ::testing::ValuesIn(kAnswers), NameByWhat{});

TEST(LoginAddress, IsTheLogonPageOrThePathOfTheLoginAddressSetting) {
    struct Case {
        const char* what;
        std::string url, loginPath;
        bool login;
    };
    const Case cases[] = {
        {"logon.jsp", "http://10.0.0.5:2322/member/logon.jsp", "/member/logon.jsp", true},
        {"logon.jsp without a login path", "http://h/member/logon.jsp", "", true},
        {"logon.jsp with a query", "https://h/member/logon.jsp?reason=timeout#top", "", true},
        {"logon.jsp in upper case", "http://h/MEMBER/LOGON.JSP", "", true},
        {"the setting's path", "http://h/sso/signin.do?from=x", "/sso/signin.do", true},
        {"a task's page", "http://h/member/monitor/useronline!data.action", "/sso/signin", false},
        {"a longer name", "http://h/member/logon.jsp.bak", "", false},
        {"a root path setting counts for nothing", "http://h/", "/", false},
        {"a host alone", "http://h", "/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isLoginAddress(c.url, c.loginPath), c.login) << c.what;
}

// A poll through the real task table against a back office on loopback that answers every
// task request with a redirect or a page.
struct PollCase {
    const char* what;
    int index;
    std::string loginPath;  // of the login address setting
    std::string redirect;   // where the task request is sent; empty: answered at once
    std::string page;       // the answer at the end
    std::string error;      // the poll's error; empty when the answer is parsed
};

void PrintTo(const PollCase& c, std::ostream* os) { *os << c.what; }

class LoginPoll : public ::testing::TestWithParam<PollCase> {};

TEST_P(LoginPoll, CountsAsTheLoginPageOrAsData) {
    const PollCase& c = GetParam();
    // The server sends a 302 to the case's redirect for every path but the redirect's own, and
    // answers that path with the page. With no redirect, every request gets the page at once.
    testing::LoopbackServer srv;
    const auto answer = [&](const httplib::Request& req, httplib::Response& res) {
        // urlPath drops the query, so a redirect to /member/logon.jsp?reason=timeout is answered
        // with the page once followed, instead of redirecting again.
        if (!c.redirect.empty() && req.path != urlPath(c.redirect)) {
            res.status = 302;
            res.set_header("Location", c.redirect);
            return;
        }
        res.set_content(c.page, "text/html");
    };
    // Both methods go to one handler, so the task request and the followed redirect each get the
    // same treatment whatever method they use.
    srv.server().Post(".*", answer);
    srv.server().Get(".*", answer);
    srv.start();
    testing::TempDir dir;
    SettingsStore settings(dir.path() / "config.ini");
    LiveTasks tasks(settings);
    // The back office is built from a loopback URL whose path is the case's login path.
    tasks.setBackOffice(backOfficeFromLoginUrl(srv.url(c.loginPath)));
    MainThreadQueue queue;
    std::mutex m;
    std::vector<std::string> errors;
    int parsed = 0;
    // parsed counts results that reach the callback through the main-thread queue. Poll errors
    // arrive from the worker thread, so they are guarded by the mutex.
    CollectEngine engine(tasks, queue, [&](int, const TaskResult&) { ++parsed; });
    engine.setPollObserver([&](int, const std::string& e) {
        std::lock_guard lock(m);
        errors.push_back(e);
    });
    engine.setRunning(true);
    // The 60-second pause leaves the worker a single poll within the test's wait, so the first
    // reported error belongs to that poll.
    engine.startWorker("SID", "DWRSESSIONID=a", c.index, taskInfo(Task(c.index)).answerEncoding,
                       60s);
    const auto polled = [&] {
        std::lock_guard lock(m);
        return !errors.empty();
    };
    // Runs the queue on this thread until the first poll is reported or five seconds pass, so
    // queued results get delivered.
    for (const auto end = std::chrono::steady_clock::now() + 5s;
         !polled() && std::chrono::steady_clock::now() < end;)
        queue.waitAndRunPending(10ms);
    // The worker is stopped before the errors are read, so no later poll can append to them.
    EXPECT_TRUE(engine.shutdown(3s));
    std::lock_guard lock(m);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), c.error);
    // A login page is reported as a poll error and must not produce a parsed result. Only cases
    // with an empty error expect exactly one result.
    EXPECT_EQ(parsed, c.error.empty() ? 1 : 0);
}

// kNoForm has no form, so in the redirect cases only the final address can mark the login page.
// kOtherName is a login form under another name and must be caught by the answer check, even when
// no redirect happens.
const std::string kLogin(kLoginPageError);
const std::string kNoForm = "<html><body>please sign in</body></html>";
const std::string kOtherName = "<FORM NAME=signin><INPUT TYPE=PASSWORD NAME=pw></FORM>";

// clang-format off
const PollCase kPolls[] = {
    {"a JSON task redirected to logon.jsp", 0, "/member/logon.jsp", "/member/logon.jsp", kNoForm, kLogin},
    {"a report task redirected to logon.jsp", 10, "/member/logon.jsp", "/member/logon.jsp", kNoForm, kLogin},
    {"a redirect to logon.jsp with a query", 20, "/member/logon.jsp", "/member/logon.jsp?reason=timeout", kNoForm, kLogin},
    {"a redirect to the login address setting", 6, "/sso/signin.do", "/sso/signin.do", kNoForm, kLogin},
    {"a redirect to another page of data", 0, "/member/logon.jsp", "/member/monitor/other.action", R"({"pageInfo":{"totalRecords":0},"data":[]})", ""},
    {"a report task answering a login form of another name", 10, "/member/logon.jsp", "", kOtherName, kLogin},
    {"a JSON task answering a login form of another name", 6, "/member/logon.jsp", "", kOtherName, kLogin},
    {"a report task answering an empty table", 30, "/member/logon.jsp", "", "<tbody id=\"ec_table_body\" ></tbody>", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Polls, LoginPoll, ::testing::ValuesIn(kPolls), NameByWhat{});

}  // namespace
}  // namespace vantrell
