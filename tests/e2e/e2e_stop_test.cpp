// The headless monitor's stop: a signal ends what holds it, the journal's last word reaches the
// output and the snapshot, and the output's reader going away ends nothing.
#include <filesystem>
#include <regex>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/net/http_client.h"
#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {
using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

bool snapshotHas(const Monitor& monitor, const char* field, const std::string& text) {
    const json s = monitor.snapshot();
    return s.contains(field) && s[field].dump().find(text) != std::string::npos;
}

// The first fill of the online list and the funds list is done once both have rows: later
// logins and deposits are news.
bool firstFillDone(const Monitor& monitor) {
    return waitUntil(
        [&] {
            const json s = monitor.snapshot();
            return s.contains("lists") && !s["lists"]["ListView_zaixianjiankong"].empty() &&
                   !s["lists"]["ListView_kehuzijinchaxun"].empty();
        },
        10s);
}

json deposit(int amount) {
    return {{"event", "transfer"}, {"name", "储户"},   {"amount", amount},
            {"type", "入金"},      {"status", "成功"}, {"time", localNow()}};
}

// Alarms queued for a journal that cannot take them: the stop makes the last attempt, and the
// line that counts what was lost is on standard output and in the last snapshot.
TEST(E2eStop, AlarmsTheJournalCouldNotTakeAreCountedInTheOutputAndTheSnapshot) {
    TempDir dir("e2e-lost");
    const fs::path plain = dir.path() / "plain";
    writePrivateFile(plain, "not a folder");
    struct Case {
        const char* what;
        std::string journal;
    };
    const Case cases[] = {
        {"a journal file under a regular file", (plain / "journal.sqlite").string()},
        {"a PostgreSQL server that does not listen", "postgresql://vantrell@127.0.0.1:1/journal"},
    };
    static const std::regex lost("退出时([0-9]+)条报警未能写入");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        MonitorOptions o;
        o.runFor = 60;
        o.journal = c.journal;
        Monitor monitor(sim, sim.login(), o);
        ASSERT_TRUE(firstFillDone(monitor)) << monitor.out();
        sim.event(deposit(50000));
        ASSERT_TRUE(waitUntil([&] { return snapshotHas(monitor, "sms", "储户入金"); }, 10s))
            << monitor.out();
        const Exit e = monitor.stop(SIGTERM, 10s);
        EXPECT_TRUE(e.exited);
        EXPECT_EQ(e.status, 0) << monitor.err();

        std::smatch m;
        const std::string out = monitor.out();
        ASSERT_TRUE(std::regex_search(out, m, lost)) << out;
        EXPECT_GE(std::stoi(m[1]), 1);
        EXPECT_TRUE(snapshotHas(monitor, "log", m[0])) << monitor.snapshot().dump(1);
    }
}

// A transfer on the main loop that never gets an answer (the product's 30-second time-outs) ends
// at the signal: the monitor stops at once rather than after the time-out.
TEST(E2eStop, ASignalEndsATransferThatHoldsTheMainLoop) {
    struct Case {
        const char* what;
        std::string endpoint;  // hangs after the first fill
        json event;            // makes the monitor call it
    };
    const Case cases[] = {
        {"an SMS send to a gateway that never answers", "/sdkproxy/sendsms.action", deposit(60000)},
        {"an IP lookup at a service that never answers",
         "/api.php",
         {{"event", "login"}, {"name", "泰安客"}, {"traderid", "163199102"}, {"ip", "60.216.7.7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        MonitorOptions o;
        o.runFor = 120;
        o.timeoutMs = static_cast<long>(Timeouts{}.idle.count());
        Monitor monitor(sim, sim.login(), o);
        ASSERT_TRUE(firstFillDone(monitor)) << monitor.out();
        sim.fault(c.endpoint, "hang");
        const std::size_t before = sim.count(c.endpoint);
        sim.event(c.event);
        ASSERT_TRUE(waitUntil([&] { return sim.count(c.endpoint) > before; }, 10s));
        // A bound far below the time-out: a hang guard, not a measure.
        const Exit e = monitor.stop(SIGTERM, 8s);
        EXPECT_TRUE(e.exited) << "still waiting for the transfer";
        EXPECT_EQ(e.status, 0) << monitor.err();
    }
}

// The first fill of a full page of customers on line (200) whose IP service answers in a
// second would hold the monitor for minutes one lookup after another, and still takes a while
// 16 at a time; a stop in its middle (a signal, the end of --run-for) ends the lookups in flight
// and the monitor within 3 s.
TEST(E2eStop, AStopInTheMiddleOfABigFirstFillEndsIt) {
    struct Case {
        const char* what;
        bool signal;  // SIGTERM, else the end of --run-for
    };
    const Case cases[] = {{"SIGTERM", true}, {"the end of --run-for", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim({"--customers", "400", "--online-share", "1", "--ip-delay-ms", "1000"});
        MonitorOptions o;
        o.runFor = c.signal ? 120 : 6;
        o.timeoutMs = static_cast<long>(Timeouts{}.idle.count());
        Monitor monitor(sim, sim.login(), o);
        ASSERT_TRUE(waitUntil([&] { return sim.count("/api.php") >= 16; }, 30s)) << monitor.out();
        // A bound far below the fill's length: a hang guard, not a measure.
        const Exit e = c.signal ? monitor.stop(SIGTERM, 3s) : monitor.wait(3s);
        EXPECT_TRUE(e.exited) << "still inside the fill";
        EXPECT_EQ(e.status, 0) << monitor.err();
        // The stop came before the list was filled.
        const json s = monitor.snapshot();
        EXPECT_TRUE(s["lists"]["ListView_zaixianjiankong"].empty()) << monitor.out();
    }
}

// `vantrell-headless ... | head -1`: the reader of standard output goes away, later lines fail
// to be written, and the monitor goes on (its snapshot still has them) until it is stopped.
TEST(E2eStop, AnOutputReaderThatGoesAwayDoesNotEndTheMonitor) {
    TempDir dir("e2e-pipe");
    const fs::path fifo = dir.path() / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Sim sim;
    MonitorOptions o;
    o.runFor = 60;
    o.out = fifo;
    Monitor monitor(sim, sim.login(), o);
    std::string read;
    const bool firstLine = waitUntil(
        [&] {
            char buf[256];
            const ssize_t n = ::read(reader, buf, sizeof buf);
            if (n > 0) read.append(buf, static_cast<std::size_t>(n));
            return read.find('\n') != std::string::npos;
        },
        10s);
    ::close(reader);
    ASSERT_TRUE(firstLine);

    ASSERT_TRUE(waitUntil([&] { return snapshotHas(monitor, "log", "aid="); }, 10s));
    sim.event(
        {{"event", "login"}, {"name", "读者走后"}, {"traderid", "163199103"}, {"ip", "1.2.3.4"}});
    EXPECT_TRUE(waitUntil([&] { return snapshotHas(monitor, "log", "读者走后"); }, 10s))
        << monitor.snapshot().dump(1);
    const Exit e = monitor.stop(SIGTERM, 10s);
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.status, 0) << monitor.err();
}

}  // namespace
}  // namespace vantrell::e2e
