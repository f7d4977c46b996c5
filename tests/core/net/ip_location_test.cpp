/*
 * Tests IpLocationService against a loopback HTTP server. The server's single "/api.php" handler
 * looks up a canned Answer by the "query" parameter, answers 404 for addresses with no Answer, and
 * records the request count, the target and the Connection header under a mutex. Each test
 * registers answers with answer() before it looks anything up. It then checks the returned place,
 * the request count, or the thrown HttpError. Trickle and Hang answers stream through a chunked
 * provider that keeps going until TearDown sets released_.
 */
#include "core/net/ip_location.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"
#include "core/net/http_client.h"
#include "support/doubles.h"
#include "support/loopback_server.h"

namespace vantrell {
namespace {

// The service's answer for each queried address.
struct Answer {
    std::string body;
    std::string contentType;
    int status = 200;
    // Whole sends the body in one piece. Trickle streams one byte every 20 ms and never ends by
    // itself. Hang keeps the response open and writes nothing.
    enum class Pace { Whole, Trickle, Hang } pace = Pace::Whole;
};

class IpLocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.server().Get(
            "/api.php", [this](const httplib::Request& req, httplib::Response& res) {
                // The handler runs on the server's threads. It writes answers_, requests_, target_
                // and connection_ under mutex_, the same lock that answer() and requests() take.
                std::lock_guard lock(mutex_);
                ++requests_;
                target_ = req.target;
                connection_ = req.get_header_value("Connection");
                // The server has already decoded the percent-encoded query, so the key is the
                // address exactly as the service was given it.
                const auto it = answers_.find(req.get_param_value("query"));
                if (it == answers_.end()) {
                    res.status = 404;
                    return;
                }
                res.status = it->second.status;
                if (it->second.pace == Answer::Pace::Whole)
                    return res.set_content(it->second.body, it->second.contentType);
                // One byte every 20 ms, or nothing at all, until released.
                const bool trickle = it->second.pace == Answer::Pace::Trickle;
                // The provider is called again and again until it returns false. Hang returns true
                // without writing. Trickle keeps going only while sink.write succeeds.
                res.set_chunked_content_provider(
                    it->second.contentType, [this, trickle](std::size_t, httplib::DataSink& sink) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        // released_ is atomic because server threads read it here while the test
                        // thread sets it in TearDown.
                        if (released_) return false;
                        return !trickle || sink.write("x", 1);
                    });
            });
        server_.start();
        // Stored as host:port, so every service built from settings_.store() queries this server.
        settings_.store().set("iphost", server_.hostPort());
    }

    void answer(const std::string& ip, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[ip] = std::move(a);
    }
    int requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Any chunked provider still looping sees released_ on its next call, at most 20 ms later, and
    // returns false, ending its response.
    void TearDown() override { released_ = true; }

    std::atomic<bool> released_{false};
    testing::TempSettings settings_;
    testing::LoopbackServer server_;
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    int requests_ = 0;
    std::string target_, connection_;
};

// All cases follow one extraction rule: take the text between the first `"location":"` and the
// next quote, without decoding escapes. With no such member, or a spaced one, the whole body is
// returned. With no closing quote, the result is empty.
TEST_F(IpLocationTest, PlaceNameFromAnswersInTheirDeclaredCharset) {
    const std::string place = "山东省泰安市 电信";
    struct Case {
        const char* name;
        Answer answer;
        std::string expected;
    };
    const Case cases[] = {
        {"UTF-8 declared",
         {R"({"status":"0","data":[{"location":")" + place + R"(","x":"y"}]})",
          "application/json; charset=utf-8"},
         place},
        {"no charset: UTF-8", {R"({"location":")" + place + R"("})", "application/json"}, place},
        {"GBK declared",
         {utf8ToGb18030(R"({"location":")" + place + R"("})"), "text/html;charset=GBK"},
         place},
        {"GB18030 declared",
         {utf8ToGb18030(R"({"location":")" + place + R"("})"), "text/plain; charset=gb18030"},
         place},
        {"only the first location counts",
         {R"({"location":"甲","location":"乙"})", "application/json"},
         "甲"},
        {"escapes are not decoded",
         {R"({"location":"a\u4e2d\\"})", "application/json"},
         R"(a\u4e2d\\)"},
        {"no closing quote: empty", {R"({"location":"unfinished)", "application/json"}, ""},
        {"no location member: the whole answer",
         {R"({"status":"1","msg":"无结果"})", "application/json"},
         R"({"status":"1","msg":"无结果"})"},
        {"spaced member is no location member",
         {R"({"location": "x"})", "application/json"},
         R"({"location": "x"})"},
    };
    IpLocationService lookup(settings_.store());
    int n = 0;
    for (const auto& c : cases) {
        const std::string ip = "1.1.1." + std::to_string(++n);
        answer(ip, c.answer);
        EXPECT_EQ(lookup.getIpAddress(ip), c.expected) << c.name;
        // The address is followed by an empty "co" and "resource_id=6006", and the service asks
        // the server to close the connection.
        EXPECT_EQ(target_, "/api.php?query=" + ip + "&co=&resource_id=6006") << c.name;
        EXPECT_EQ(connection_, "Close") << c.name;
    }
}

// Services in Taiwan and Hong Kong answer in Big5, older mainland ones in GB2312/GBK. The bytes
// are written out so the test does not lean on the converter it checks.
TEST_F(IpLocationTest, AnswersInOtherDeclaredCharsetsAreReadByThatCharset) {
    const std::string big5 = "\xBB\x4F\xA5\x5F\xA5\xAB \xA4\xA4\xB5\xD8\xB9\x71\xAB\x48";
    const std::string big5Place = "臺北市 中華電信";
    const std::string gb2312 = "\xC9\xBD\xB6\xAB\xCA\xA1\xCC\xA9\xB0\xB2\xCA\xD0 \xB5\xE7\xD0\xC5";
    const std::string gbPlace = "山东省泰安市 电信";
    const std::string gbkOnly = "\xE9\x46\x88\xD2";  // 镕 and 堃 lie outside GB2312
    struct Case {
        const char* name;
        std::string placeBytes;
        std::string contentType;
        std::string expected;
    };
    const Case cases[] = {
        {"big5", big5, "application/json; charset=big5", big5Place},
        {"Big5 upper case, quoted", big5, "text/html; charset=\"Big5\"", big5Place},
        {"big5-hkscs", big5, "text/html;charset=big5-hkscs", big5Place},
        {"gb2312", gb2312, "text/html; charset=gb2312", gbPlace},
        {"gbk", gb2312, "text/html; charset=GBK", gbPlace},
        {"gb2312 declared, GBK sent", gbkOnly, "text/html; charset=gb2312", "镕堃"},
        {"iso-8859-1", "Z\xFCrich", "text/plain; charset=ISO-8859-1", "Zürich"},
        {"big5 with a stray byte", big5.substr(0, 3), "text/html; charset=big5", "臺\xEF\xBF\xBD"},
        {"unknown charset: UTF-8", gbPlace, "text/html; charset=x-unheard-of", gbPlace},
    };
    IpLocationService lookup(settings_.store());
    int n = 0;
    for (const auto& c : cases) {
        const std::string ip = "7.7.7." + std::to_string(++n);
        // The raw bytes sit inside the JSON, so the whole body must be decoded by the declared
        // charset before the location is cut out.
        answer(ip, {R"({"status":"0","location":")" + c.placeBytes + R"("})", c.contentType});
        EXPECT_EQ(lookup.getIpAddress(ip), c.expected) << c.name;
    }
}

TEST_F(IpLocationTest, CacheKeepsARepeatedLookupOffTheNetwork) {
    answer("2.2.2.2", {R"({"location":"北京市"})", "application/json"});
    IpLocationService lookup(settings_.store());
    EXPECT_EQ(lookup.getIpAddress("2.2.2.2"), "北京市");
    EXPECT_EQ(lookup.getIpAddress("2.2.2.2"), "北京市");
    // The second lookup is served from the cache, so the server sees one request.
    EXPECT_EQ(requests(), 1);
}

TEST_F(IpLocationTest, FailuresThrowAndAreNotCached) {
    answer("3.3.3.3", {"busy", "text/plain", 503});
    IpLocationService lookup(settings_.store());
    // A 503 throws and leaves nothing cached, so the retry below reaches the server and the count
    // becomes 2.
    EXPECT_THROW(lookup.getIpAddress("3.3.3.3"), HttpError);
    answer("3.3.3.3", {R"({"location":"上海市"})", "application/json"});
    EXPECT_EQ(lookup.getIpAddress("3.3.3.3"), "上海市");
    EXPECT_EQ(requests(), 2);

    // With the server gone, only cached addresses can still be answered.
    server_.stop();
    EXPECT_EQ(lookup.getIpAddress("3.3.3.3"), "上海市");  // cached, no request
    EXPECT_THROW(lookup.getIpAddress("4.4.4.4"), HttpError);
}

// A service answering garbage for a while: the garbage is shown as it came, but the address is
// asked again, so the place comes right once the service does.
TEST_F(IpLocationTest, AnswerWithoutALocationIsNotCached) {
    // With no charset the body is read as UTF-8. \x1f is kept, and \x8b cannot start a UTF-8
    // character, so it becomes U+FFFD.
    answer("5.5.5.5", {"\x1f\x8bgarbage", "text/html"});
    IpLocationService lookup(settings_.store());
    EXPECT_EQ(lookup.getIpAddress("5.5.5.5"), "\x1f\xEF\xBF\xBDgarbage");  // U+FFFD
    answer("5.5.5.5", {R"({"location":"山东省泰安市"})", "application/json"});
    EXPECT_EQ(lookup.getIpAddress("5.5.5.5"), "山东省泰安市");
    EXPECT_EQ(lookup.getIpAddress("5.5.5.5"), "山东省泰安市");
    // The garbage answer was not kept and the valid one was, so three lookups cost two requests.
    EXPECT_EQ(requests(), 2);
}

TEST_F(IpLocationTest, OldestEntriesLeaveAFullCache) {
    for (const char* ip : {"5.0.0.1", "5.0.0.2", "5.0.0.3"})
        answer(ip, {std::string(R"({"location":")") + ip + "\"}", "application/json"});
    // The 2 in the options is the cache's size here: a third distinct address pushes out the
    // oldest one. Each answer's location is its own address.
    IpLocationService lookup(settings_.store(), {Timeouts::both(std::chrono::seconds(5)), 2});
    lookup.getIpAddress("5.0.0.1");
    lookup.getIpAddress("5.0.0.2");
    lookup.getIpAddress("5.0.0.3");  // drops 5.0.0.1
    EXPECT_EQ(requests(), 3);
    lookup.getIpAddress("5.0.0.3");
    EXPECT_EQ(requests(), 3);
    EXPECT_EQ(lookup.getIpAddress("5.0.0.1"), "5.0.0.1");
    EXPECT_EQ(requests(), 4);
}

// An answer past 64 KiB, or one that trickles past the whole-transfer limit, fails the lookup
// and is not kept; an answer of exactly 64 KiB is read.
TEST_F(IpLocationTest, OversizeAndTricklingAnswersFail) {
    const std::string member = R"({"location":"济南"})";
    // The expected error names 65536, so the padding below makes the first answer exactly the cap
    // and the second one byte over it.
    const std::size_t cap = IpLocationService::kMaxAnswerBytes;
    const struct {
        const char* name;
        Answer answer;
        std::string error;  // part of the failure; empty: the lookup succeeds
    } cases[] = {
        {"64 KiB", {member + std::string(cap - member.size(), ' '), "application/json"}, ""},
        {"one byte over 64 KiB",
         {member + std::string(cap + 1 - member.size(), ' '), "application/json"},
         "answer larger than 65536 bytes"},
        {"trickling", {"", "application/json", 200, Answer::Pace::Trickle}, "timed out"},
    };
    using std::chrono::milliseconds;
    // Only the third limit is short. A trickle delivers a byte every 20 ms, so a 5 s limit never
    // fires and the 300 ms limit ends the transfer.
    IpLocationService lookup(settings_.store(),
                             {Timeouts{milliseconds(5000), milliseconds(5000), milliseconds(300)}});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ip = "7.7.7." + std::to_string(++n);
        answer(ip, c.answer);
        if (c.error.empty()) {
            EXPECT_EQ(lookup.getIpAddress(ip), "济南");
            continue;
        }
        try {
            lookup.getIpAddress(ip);
            ADD_FAILURE() << "no failure";
        } catch (const HttpError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // A failed lookup leaves no cache entry, whichever way it failed.
        EXPECT_FALSE(lookup.cachedLocation(ip));
    }
}

// The close ends a lookup in flight at once, whether the service is silent or trickling; a
// later uncached lookup fails without a request, a cached one still answers.
TEST_F(IpLocationTest, CloseEndsALookupInFlight) {
    answer("8.8.8.8", {R"({"location":"杭州"})", "application/json"});
    answer("8.8.8.1", {"", "application/json", 200, Answer::Pace::Hang});
    answer("8.8.8.2", {"", "application/json", 200, Answer::Pace::Trickle});
    for (const char* ip : {"8.8.8.1", "8.8.8.2"}) {
        SCOPED_TRACE(ip);
        // A fresh service for each pace, because after abortTransfers a service makes no more
        // requests.
        IpLocationService lookup(settings_.store(), {Timeouts::both(std::chrono::seconds(60))});
        // Looked up before the close, so the cache still holds it afterwards.
        EXPECT_EQ(lookup.getIpAddress("8.8.8.8"), "杭州");
        std::atomic<bool> done{false};
        HttpError::Kind kind = HttpError::Kind::Other;
        std::thread asker([&] {
            try {
                lookup.getIpAddress(ip);
            } catch (const HttpError& e) {
                kind = e.kind();
            }
            done = true;
        });
        // 200 ms lets the asker reach the server and block. done still false proves the lookup is
        // in flight when the close comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(done);
        const auto closed = std::chrono::steady_clock::now();
        lookup.abortTransfers();
        // kind is written by the asker and read only after join, which orders the two.
        asker.join();
        // Far below the minute of the time-outs: the close did it.
        EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(2));
        EXPECT_EQ(kind, HttpError::Kind::Aborted);

        const int before = requests();
        EXPECT_THROW(lookup.getIpAddress("8.8.8.9"), HttpError);
        EXPECT_EQ(lookup.getIpAddress("8.8.8.8"), "杭州");
        EXPECT_EQ(requests(), before);
    }
}

TEST_F(IpLocationTest, AddressIsPercentEncodedIntoTheQuery) {
    answer("1.2.3.4&co=x#", {R"({"location":"?"})", "application/json"});
    IpLocationService lookup(settings_.store());
    EXPECT_EQ(lookup.getIpAddress("1.2.3.4&co=x#"), "?");
    // &, = and # become %26, %3D and %23. Without this the address would add its own "co"
    // parameter and cut the query at a fragment.
    EXPECT_EQ(target_, "/api.php?query=1.2.3.4%26co%3Dx%23&co=&resource_id=6006");
}

TEST_F(IpLocationTest, ConcurrentLookupsAreSafe) {
    answer("6.6.6.6", {R"({"location":"广州"})", "application/json"});
    IpLocationService lookup(settings_.store());
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) right += lookup.getIpAddress("6.6.6.6") == "广州";
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(right, 80);
    // Four threads each make 20 lookups, so right must reach 80. Before the first answer is
    // cached, each thread may miss the cache once, so there are at most 4 requests.
    EXPECT_LE(requests(), 4);
}

}  // namespace
}  // namespace vantrell
