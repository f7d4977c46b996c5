/*
 * Tests PollHealth and answerFault. onPoll takes a task index, an error text and a time in
 * milliseconds, and writes a line only when a task starts failing, when it recovers, or when the
 * session is found expired. onPoll also tracks the time of the last good answer from the
 * one-second tasks. answerFault decides from an answer's bytes and content type whether it is a
 * page.
 */
#include "core/collect/poll_health.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/recording_logger.h"

namespace vantrell {
namespace {

// A failing task is logged once with its first error. Later errors, even different ones, add
// nothing until an empty error logs the recovery. The session notice is written when a task
// reaches the login page while no other task is on it. In the fourth case task 1 is still there
// after task 0 recovers, so its next login poll is silent. In the last case task 6 recovers first,
// so its next login poll tells it again. Answers from other tasks do not clear the state.
TEST(PollHealth, OneLineWhenFailingStartsOneWhenItRecoversOneForAnExpiredSession) {
    struct Poll {
        int index;
        std::string error;
    };
    struct Case {
        const char* name;
        std::vector<Poll> polls;
        std::vector<std::string> lines;
    };
    const std::string login(kLoginPageError);
    const Case cases[] = {
        {"answers only", {{0, ""}, {0, ""}}, {}},
        {"failing three times then recovering",
         {{22, "Connection refused"}, {22, "Connection refused"}, {22, "read timed out"}, {22, ""}},
         {"行情采集失败:Connection refused", "行情采集已恢复"}},
        {"two tasks fail independently",
         {{0, "HTTP/1.1 500"}, {6, "HTTP/1.1 500"}, {0, "HTTP/1.1 500"}},
         {"在线客户采集失败:HTTP/1.1 500", "持仓明细采集失败:HTTP/1.1 500"}},
        {"expired session is told once over all tasks",
         {{0, login}, {1, login}, {0, login}, {0, ""}, {1, login}},
         {"会话已过期，请重新登录", "在线客户采集已恢复"}},
        {"one task on the login page while the others answer: told once",
         {{6, login}, {0, ""}, {22, ""}, {6, login}, {0, ""}, {6, login}, {6, ""}, {6, login}},
         {"会话已过期，请重新登录", "持仓明细采集已恢复", "会话已过期，请重新登录"}},
    };
    for (const auto& c : cases) {
        testing::RecordingLogger logger;
        PollHealth health(logger);
        for (const auto& p : c.polls) health.onPoll(p.index, p.error, 0);
        EXPECT_EQ(logger.lines(), c.lines) << c.name;
    }
}

// Tasks 20 and 30, the 30- and 60-minute tasks in the schedule, do not move lastAnswerMs, and
// neither does a failed poll. So after task 22 answers at 300 and task 0 fails at 400, the value
// stays 300.
TEST(PollHealth, LastAnswerTracksOneSecondTasksOnly) {
    testing::RecordingLogger logger;
    PollHealth health(logger);
    EXPECT_FALSE(health.lastAnswerMs());
    health.onPoll(20, "", 100);
    health.onPoll(30, "", 200);
    EXPECT_FALSE(health.lastAnswerMs());
    health.onPoll(22, "", 300);
    health.onPoll(0, "refused", 400);
    EXPECT_EQ(health.lastAnswerMs(), 300);
}

// The length is given explicitly because the bytes hold NULs that would end a C string early.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20);

// Only binary answers fail the poll; odd bytes in a text answer are the parsers' to handle.
TEST(PollHealth, OnlyBinaryAnswersAreNotPages) {
    const std::string gbName = "\xd5\xc5\xc8\xfd";  // a name in GB18030 bytes
    struct Case {
        const char* name;
        std::string body, contentType;
        bool page;
    };
    const Case cases[] = {
        {"JSON page", "{\"data\":[{\"name\":\"张三\"}]}\r\n", "application/json", true},
        {"GB18030 page", "<td>\t" + gbName + "</td>\n", "text/html; charset=GBK", true},
        {"name with a stray byte", "{\"name\":\"张\xff三\"}", "text/html;charset=UTF-8", true},
        {"name with a control byte", "{\"name\":\"张\x01三\"}", "", true},
        {"GB18030 bytes for a UTF-8 task", "{\"name\":\"" + gbName + "\"}", "", true},
        {"PNG declared", kPng, "image/png", false},
        {"PNG undeclared", kPng, "", false},
        {"text declared as an image", "GIF89a", "IMAGE/GIF", false},
        {"octet stream", "abc", "application/octet-stream; name=x", false},
        {"gzip bytes", std::string("\x1f\x8b\x08\x00garbage", 11), "", false},
        {"NUL byte", std::string("<td>1\0</td>", 11), "text/html", false},
    };
    // answerFault returns an empty text for a page. Stray or control bytes in text pass. Binary
    // signatures fail, as do a NUL byte and non-text content types matched in any letter case,
    // even when the body is plain text such as GIF89a.
    for (const auto& c : cases)
        EXPECT_EQ(answerFault(c.body, c.contentType).empty(), c.page) << c.name;
}

}  // namespace
}  // namespace vantrell
