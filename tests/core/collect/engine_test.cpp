/*
 * Tests CollectEngine against a loopback HTTP server. Each test registers a POST handler, builds
 * TestTasks pointing at the server, and creates an engine with a MainThreadQueue and a result
 * callback. It then sets the engine running, starts workers and pumps the queue on the test thread
 * until a condition holds. Shutdown is always bounded. The poll observer and the result preparer
 * let tests see each poll's error and hold up a result's preparation. The last part checks that
 * ResultHandler runs processors and logs a processor's error.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"
#include "core/collect/collect_engine.h"
#include "core/collect/poll_health.h"
#include "core/monitor/result_handler.h"
#include "support/files.h"
#include "support/loopback_server.h"
#include "support/recording_logger.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Test tasks: every poll posts fixed lines to one path; the answer text becomes the only row
// piece of an accounts result.
// The lines start and end with blanks and control characters that the body leaves out.
class TestTasks : public TaskTable {
  public:
    // Every request built by these tasks goes to this one address.
    explicit TestTasks(std::string url) : url_(std::move(url)) {}
    // With aid "SID42", the trimmed lines joined with '&' are expected to give the body
    // "AUsessionId=SID42&cstid=&rand=1".
    static std::vector<std::string> lines(const std::string& aid) {
        return {"\f AUsessionId=" + aid, "cstid=", "rand=1 \v\x01"};
    }
    // Each poll start is stamped under the mutex, so the failure test can measure the pause
    // between polls. The task index is ignored.
    TaskRequest buildTaskRequest(int, const std::string& aid) override {
        std::lock_guard lock(mutex);
        pollStarts.push_back(Clock::now());
        return {url_, lines(aid)};
    }
    // The count is atomic because parses happen off the test thread. The page is wrapped
    // unchanged, so a test compares exactly what the parser received.
    std::optional<TaskResult> parseAnswer(int, std::string_view page) override {
        ++parsed;
        return AccountsResult{{std::string(page)}};
    }
    // The answer text of a result of these tasks.
    static const std::string& text(const TaskResult& result) {
        // This throws if the result is not an AccountsResult or has no row piece.
        return std::get<AccountsResult>(result).rowPieces.at(0);
    }
    // Guards pollStarts, which workers append to while the test reads it.
    std::mutex mutex;
    std::vector<Clock::time_point> pollStarts;
    std::atomic<int> parsed{0};

  private:
    std::string url_;
};

// Runs the main thread's side of the hand-off until pred holds or the time is up.
template <class Pred>
bool pumpUntil(MainThreadQueue& queue, Pred pred, std::chrono::milliseconds max = 5000ms) {
    // Each wait lasts at most 10 ms, so pred is checked again about every 10 ms. The final pred is
    // returned so the caller can tell success from time-out.
    const auto end = Clock::now() + max;
    while (!pred() && Clock::now() < end) queue.waitAndRunPending(10ms);
    return pred();
}

// The server labels the answer ISO-8859-1. The expected text only matches if decoding follows the
// AnswerEncoding passed to startWorker rather than the header's charset.
TEST(CollectEngine, PostsTheExactRequestAndDecodesByEncoding) {
    struct Case {
        AnswerEncoding encoding;
        std::string body;  // as the server sends it
        std::string text;  // as the parser must see it
    };
    const Case cases[] = {
        {AnswerEncoding::Gb18030, utf8ToGb18030("<td>泰安 现货白银</td>"),
         "<td>泰安 现货白银</td>"},
        {AnswerEncoding::Utf8, "{\"name\":\"张三\"}", "{\"name\":\"张三\"}"},
    };
    for (const auto& c : cases) {
        testing::LoopbackServer srv;
        std::mutex m;
        // Written by the server thread and read after shutdown, in both cases under m.
        httplib::Request seen;
        srv.server().Post("/member/x.action",
                          [&](const httplib::Request& req, httplib::Response& res) {
                              std::lock_guard lock(m);
                              seen = req;
                              res.set_content(c.body, "text/html; charset=ISO-8859-1");
                          });
        srv.start();
        TestTasks tasks(srv.url("/member/x.action"));
        MainThreadQueue queue;
        std::vector<std::string> got;
        // The index given to startWorker must come back with the result.
        CollectEngine engine(tasks, queue, [&](int index, TaskResult result) {
            EXPECT_EQ(index, 23);
            got.push_back(TestTasks::text(result));
        });
        engine.setRunning(true);
        // The first session value fills AUsessionId in the body. The second is sent unchanged as
        // the Cookie header.
        engine.setSession({"SID42", "DWRSESSIONID=abc; JSESSIONID=def"});
        engine.startWorker(23, c.encoding, 60s);
        ASSERT_TRUE(pumpUntil(queue, [&] { return !got.empty(); }));
        EXPECT_TRUE(engine.shutdown(3s));
        EXPECT_EQ(got.at(0), c.text);
        std::lock_guard lock(m);
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.body, "AUsessionId=SID42&cstid=&rand=1");
        // joinParams on the untrimmed lines must give the same body, so it strips the blanks and
        // control characters itself.
        EXPECT_EQ(seen.body, joinParams(TestTasks::lines("SID42")));
        EXPECT_EQ(seen.get_header_value("Cookie"), "DWRSESSIONID=abc; JSESSIONID=def");
        EXPECT_EQ(seen.get_header_value("Connection"), "Close");
        EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    }
}

// Returns the fixture's bytes as stored, with no re-encoding. The GB18030 case below relies on
// this.
std::string simLoginPageBytes() { return testing::fixture("sim/login.html"); }

// What one poll does with answers a live back office may give: odd bytes in a text answer
// are parsed, only the real login page is an expired session, binary answers fail.
TEST(CollectEngine, RealisticAnswersAreParsedOrFailForWhatTheyAre) {
    // A stray byte becomes EF BF BD, the UTF-8 replacement character, while a control byte passes
    // through unchanged. Only the real login page counts as expired, not a page that merely
    // contains the word password.
    struct Case {
        const char* name;
        AnswerEncoding encoding;
        std::string body, contentType;
        std::string text;   // what the parser sees; empty when the poll fails
        std::string error;  // the poll's error; empty when it is parsed
    };
    // The length of 16 is given because the PNG header holds NUL bytes, and construction from a C
    // string would stop at the first one.
    const Case cases[] = {
        {"a name with a stray byte", AnswerEncoding::Utf8, "{\"name\":\"张\xff三\"}",
         "text/html;charset=UTF-8", "{\"name\":\"张\xef\xbf\xbd三\"}", ""},
        {"a name with a control byte", AnswerEncoding::Utf8, "{\"name\":\"张\x02三\"}",
         "text/html;charset=UTF-8", "{\"name\":\"张\x02三\"}", ""},
        {"a remark holding the word password", AnswerEncoding::Utf8,
         R"({"data":[{"remark":"type=\"password\" reset"}]})", "application/json",
         R"({"data":[{"remark":"type=\"password\" reset"}]})", ""},
        {"the real login page", AnswerEncoding::Gb18030, simLoginPageBytes(),
         "text/html;charset=GBK", "", std::string(kLoginPageError)},
        {"a PNG", AnswerEncoding::Utf8, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "image/png", "", "应答不是文本"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LoopbackServer srv;
        srv.server().Post("/p", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(c.body, c.contentType);
        });
        srv.start();
        TestTasks tasks(srv.url("/p"));
        MainThreadQueue queue;
        std::mutex m;
        std::vector<std::string> got, errors;
        CollectEngine engine(
            tasks, queue, [&](int, TaskResult result) { got.push_back(TestTasks::text(result)); });
        // Every poll reports here, with an empty string when the answer was parsed. errors is
        // guarded by m because the test thread reads it.
        engine.setPollObserver([&](int, const std::string& e) {
            std::lock_guard lock(m);
            errors.push_back(e);
        });
        engine.setRunning(true);
        engine.startWorker(0, c.encoding, std::chrono::milliseconds(60000));
        ASSERT_TRUE(pumpUntil(queue, [&] {
            std::lock_guard lock(m);
            return !errors.empty();
        }));
        EXPECT_TRUE(engine.shutdown(3s));
        std::lock_guard lock(m);
        EXPECT_EQ(errors.front(), c.error);
        // A failed poll hands nothing to the result callback.
        EXPECT_EQ(got,
                  c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
    }
}

// Four workers with no pause compete for the server. A peak of one request in flight, and no
// request arriving while the callback sleeps, show that polls and result handling are serialised
// across all workers.
TEST(CollectEngine, PollsAndHandlersNeverOverlap) {
    testing::LoopbackServer srv;
    std::atomic<int> inFlight{0}, maxInFlight{0}, requests{0};
    std::atomic<bool> inHandler{false}, requestDuringHandler{false};
    srv.server().Post("/p", [&](const httplib::Request&, httplib::Response& res) {
        const int now = ++inFlight;
        if (now > maxInFlight) maxInFlight = now;
        if (inHandler) requestDuringHandler = true;
        std::this_thread::sleep_for(5ms);
        ++requests;
        --inFlight;
        res.set_content("ok", "text/plain");
    });
    srv.start();
    TestTasks tasks(srv.url("/p"));
    MainThreadQueue queue;
    // Changed only by the callback and read only by the pumpUntil predicate, both of which run
    // while the test thread pumps the queue.
    int handled = 0;
    CollectEngine engine(tasks, queue, [&](int, TaskResult) {
        inHandler = true;
        std::this_thread::sleep_for(3ms);
        inHandler = false;
        ++handled;
    });
    engine.setRunning(true);
    // A zero pause makes every worker poll again straight away, which maximises the chance of
    // overlap.
    for (int i = 0; i < 4; ++i) engine.startWorker(i, AnswerEncoding::Utf8, 0ms);
    pumpUntil(queue, [&] { return handled >= 40; });
    EXPECT_TRUE(engine.shutdown(3s));
    EXPECT_GE(handled, 40);
    EXPECT_EQ(maxInFlight.load(), 1);
    EXPECT_FALSE(requestDuringHandler.load());
}

// A result's preparation (the on-line answer's address lookups) runs without the request lock:
// the other tasks poll and their results are handled meanwhile, and the prepared result follows.
TEST(CollectEngine, OtherResultsAreHandledWhileOneIsPrepared) {
    testing::LoopbackServer srv;
    srv.server().Post("/p", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    srv.start();
    TestTasks tasks(srv.url("/p"));
    MainThreadQueue queue;
    std::mutex mutex;
    std::condition_variable handledMore;
    std::vector<int> handled;  // task numbers in the order handled, under mutex
    CollectEngine engine(tasks, queue, [&](int index, TaskResult) {
        std::lock_guard lock(mutex);
        handled.push_back(index);
        handledMore.notify_all();
    });
    std::atomic<bool> othersHandled{false};
    // The handler must run while this waits, so the preparation cannot be running on the thread
    // that pumps the queue. Otherwise the wait would time out and othersHandled would stay false.
    engine.setResultPreparer([&](int index, TaskResult&) {
        // Only task 0's first preparation waits. Once othersHandled is set, later preparations
        // return at once.
        if (index != 0 || othersHandled) return;
        std::unique_lock lock(mutex);
        // Bounded so that a preparation holding the other tasks out ends the case.
        othersHandled = handledMore.wait_for(lock, 5s, [&] { return handled.size() >= 3; });
    });
    engine.setRunning(true);
    engine.startWorker(0, AnswerEncoding::Utf8, 0ms);
    engine.startWorker(1, AnswerEncoding::Utf8, 0ms);
    const bool prepared = pumpUntil(queue, [&] {
        std::lock_guard lock(mutex);
        return std::find(handled.begin(), handled.end(), 0) != handled.end();
    });
    EXPECT_TRUE(engine.shutdown(3s));
    EXPECT_TRUE(prepared);
    EXPECT_TRUE(othersHandled.load());
    std::lock_guard lock(mutex);
    ASSERT_GE(handled.size(), 3u);
    // The first three results handled are all from task 1, so task 0's result did not hold them
    // back.
    EXPECT_EQ(std::vector<int>(handled.begin(), handled.begin() + 3), std::vector<int>(3, 1));
}

// The timeouts and the 1000-byte answer cap are small enough for every fault to fail quickly. The
// trickling server is never idle yet still times out, which shows a limit on the whole answer as
// well as on reads.
TEST(CollectEngine, FailedPollsDeliverNothingLogNothingAndStillPause) {
    enum class Fault { Refused, Status500, ReadTimeout, Oversize, Trickle };
    const struct {
        const char* name;
        Fault fault;
        std::string error;  // part of the reason the observer is told
    } cases[] = {
        {"refused", Fault::Refused, ""},
        {"status 500", Fault::Status500, "500"},
        {"silent server", Fault::ReadTimeout, "timed out"},
        {"page over the cap", Fault::Oversize, "answer larger than 1000 bytes"},
        {"trickling server", Fault::Trickle, "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fault fault = c.fault;
        // Stops the trickle provider after shutdown so that the server's handler can finish.
        std::atomic<bool> release{false};
        testing::LoopbackServer srv;
        srv.server().Post("/p", [&](const httplib::Request&, httplib::Response& res) {
            if (fault == Fault::ReadTimeout) std::this_thread::sleep_for(1000ms);
            if (fault == Fault::Oversize) {
                res.set_content(std::string(5000, 'x'), "text/plain");
            } else if (fault == Fault::Trickle) {
                // One byte every 20 ms: never idle for the read time-out.
                res.set_chunked_content_provider("text/plain",
                                                 [&](std::size_t, httplib::DataSink& sink) {
                                                     std::this_thread::sleep_for(20ms);
                                                     // Returning false ends the chunked answer.
                                                     return !release && sink.write("x", 1);
                                                 });
            } else {
                res.status = 500;
            }
        });
        srv.start();
        std::string url = srv.url("/p");
        // The address is taken before the server stops, so the poll's connection is refused.
        if (fault == Fault::Refused) srv.stop();
        TestTasks tasks(url);
        MainThreadQueue queue;
        testing::RecordingLogger logger;
        ResultHandler handler(logger);
        std::vector<std::string> errors;
        std::mutex m;
        CollectEngine engine(
            tasks, queue, [&](int, TaskResult r) { handler.handle(std::move(r)); },
            Timeouts{1000ms, 250ms, 600ms}, 1000);
        engine.setPollObserver([&](int, const std::string& e) {
            std::lock_guard lock(m);
            errors.push_back(e);
        });
        engine.setRunning(true);
        // The 250 ms pause is checked between every pair of poll starts. A failed poll must still
        // wait before the next one.
        engine.startWorker(0, AnswerEncoding::Utf8, 250ms);
        pumpUntil(queue, [&] {
            std::lock_guard lock(tasks.mutex);
            return tasks.pollStarts.size() >= 3;
        });
        EXPECT_TRUE(engine.shutdown(3s));
        release = true;
        // A failed answer never reaches parseAnswer, and nothing about it goes to the logger.
        EXPECT_EQ(tasks.parsed.load(), 0);
        EXPECT_TRUE(logger.lines().empty());
        std::lock_guard lock(tasks.mutex);
        ASSERT_GE(tasks.pollStarts.size(), 3u);
        for (std::size_t i = 1; i < tasks.pollStarts.size(); ++i)
            EXPECT_GE(tasks.pollStarts[i] - tasks.pollStarts[i - 1], 250ms);
        std::lock_guard lock2(m);
        ASSERT_FALSE(errors.empty());
        EXPECT_FALSE(errors.front().empty());
        // find("") returns 0, so the refused case only checks, through the line above, that its
        // reason is not empty.
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    }
}

// handled reaching 1 shows that handle returns normally after the processor throws. The
// exception's what() text is logged as exactly one line.
TEST(CollectEngine, ProcessorErrorIsOneLogLine) {
    testing::LoopbackServer srv;
    srv.server().Post("/p", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("x", "text/plain");
    });
    srv.start();
    TestTasks tasks(srv.url("/p"));
    MainThreadQueue queue;
    testing::RecordingLogger logger;
    ResultHandler handler(logger);
    handler.on<AccountsResult>([](AccountsResult&) {
        throw std::runtime_error("'abc' is not a valid floating point value");
    });
    int handled = 0;
    CollectEngine engine(tasks, queue, [&](int, TaskResult r) {
        handler.handle(std::move(r));
        ++handled;
    });
    engine.setRunning(true);
    engine.startWorker(6, AnswerEncoding::Utf8, 60s);
    ASSERT_TRUE(pumpUntil(queue, [&] { return handled == 1; }));
    EXPECT_TRUE(engine.shutdown(3s));
    ASSERT_EQ(logger.lines().size(), 1u);
    EXPECT_EQ(logger.lines()[0], "'abc' is not a valid floating point value");
}

// A monostate or an AccountsResult with no registered processor is disposed of without any call or
// log line.
TEST(ResultHandler, ResultWithoutProcessorOnlyDisposes) {
    testing::RecordingLogger logger;
    ResultHandler handler(logger);
    int called = 0;
    handler.on<OnlineResult>([&](OnlineResult&) { ++called; });
    handler.handle(std::monostate{});
    handler.handle(AccountsResult{});
    handler.handle(OnlineResult{});
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(logger.lines().empty());
}

// Shutdown is tested at three points. In Poll, the server holds the request for up to 10 s until
// release is set. In Pause, the first result has been handled and the worker sits in its 60 s
// pause. In HandOff, a result has been parsed but the queue has not been pumped.
TEST(CollectEngine, CloseIsBoundedMidPollMidPauseAndMidHandOff) {
    enum class Where { Poll, Pause, HandOff };
    for (const Where where : {Where::Poll, Where::Pause, Where::HandOff}) {
        SCOPED_TRACE(static_cast<int>(where));
        testing::LoopbackServer srv;
        std::atomic<int> requests{0};
        std::atomic<bool> release{false};
        srv.server().Post("/p", [&](const httplib::Request&, httplib::Response& res) {
            ++requests;
            if (where == Where::Poll)
                for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("x", "text/plain");
        });
        srv.start();
        TestTasks tasks(srv.url("/p"));
        MainThreadQueue queue;
        std::atomic<int> handled{0};
        auto engine =
            std::make_unique<CollectEngine>(tasks, queue, [&](int, TaskResult) { ++handled; });
        engine->setRunning(true);
        engine->startWorker(0, AnswerEncoding::Utf8, 60s);
        if (where == Where::Pause)
            pumpUntil(queue, [&] { return handled == 1; });
        else
            while (requests == 0 || (where == Where::HandOff && tasks.parsed == 0))
                std::this_thread::sleep_for(5ms);
        const auto t0 = Clock::now();
        EXPECT_TRUE(engine->shutdown(5s));
        EXPECT_LT(Clock::now() - t0, 5s);
        engine.reset();
        const int after = handled;
        // Work queued before the engine was destroyed must not reach the callback.
        queue.runPending();  // nothing runs after close
        EXPECT_EQ(handled.load(), after);
        // Lets a server handler still waiting in the Poll case finish before the server is
        // destroyed.
        release = true;
    }
}

}  // namespace
}  // namespace vantrell
