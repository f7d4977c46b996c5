/*
 * Starts the simulator and the monitor with a console section in its config, then talks to the web
 * console over HTTP. One case signs in as a journal user and polls the live snapshot until the
 * figures show. The other asks for plain HTTP on all interfaces and checks that the console is
 * refused with one log line while the monitor still runs to its end.
 */
#include <string>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/console/journal_users.h"
#include "core/journal/sqlite_store.h"
#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A loopback port free at the time of asking.
int freePort() {
    // Binding to port 0 lets the kernel choose a port, and getsockname reads it back; the socket
    // is closed before returning, so the port is only free at that moment.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    // sin_port is in network byte order.
    return ntohs(a.sin_port);
}

TEST(E2eConsole, ASignedInUserReadsTheLiveSnapshot) {
    Sim sim;
    TempDir dir("e2e-console");
    const auto journal = dir.path() / "journal.sqlite";
    // The user goes straight into the journal file before the monitor starts, so the console finds
    // it at sign-in; the password is checked at the end not to appear in the output.
    JournalUsers(std::make_unique<SqliteStore>(journal))
        .addUser("王芳", ConsoleRole::Operator, "银价3800涨了", "2026-03-02 09:00:00");
    const int port = freePort();
    MonitorOptions o;
    o.runFor = 6;
    o.journal = journal.string();
    o.sections = "[console]\nlisten=127.0.0.1:" + std::to_string(port) + "\n";
    Monitor monitor(sim, sim.login(), o);
    // The start line names the address the console listens on; connecting before it shows could be
    // refused.
    ASSERT_TRUE(
        monitor.waitForLog("网页控制台已启动: http://127.0.0.1:" + std::to_string(port), 5s))
        << monitor.out();
    ASSERT_TRUE(monitor.waitForLog("aid=", 5s));

    httplib::Client client("127.0.0.1", port);
    // Without a session cookie the snapshot answers 401.
    EXPECT_EQ(client.Get("/api/snapshot")->status, 401);
    auto login = client.Post("/api/login", R"({"user":"王芳","password":"银价3800涨了"})",
                             "application/json");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200) << login->body;
    const std::string setCookie = login->get_header_value("Set-Cookie");
    // Only the name=value part before the first ';' is sent back, leaving out the cookie's
    // attributes.
    const httplib::Headers cookie = {{"Cookie", setCookie.substr(0, setCookie.find(';'))}};
    // The figures arrive with the first polls.
    json snap;
    waitUntil(
        [&] {
            auto res = client.Get("/api/snapshot", cookie);
            if (!res || res->status != 200) return false;
            // With exceptions off, a malformed body parses to a discarded value, which fails
            // is_object, so the poll just tries again.
            snap = json::parse(res->body, nullptr, false);
            return snap.is_object() && snap.contains("lists") &&
                   snap["labels"].value("xianjia", "") != "";
        },
        5s);
    ASSERT_TRUE(snap.is_object() && snap.contains("labels")) << snap.dump();
    EXPECT_NE(snap["labels"].value("xianjia", ""), "");
    EXPECT_TRUE(snap.contains("log"));

    const Exit e = monitor.wait(5s);
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.status, 0) << monitor.err();
    // The password text must not appear anywhere in the monitor's output.
    EXPECT_EQ(monitor.out().find("银价3800涨了"), std::string::npos) << "no password in the log";
}

// Plain HTTP on an address other than loopback is refused with the reason; the monitor goes on.
TEST(E2eConsole, PlainHttpOffLoopbackIsRefusedAndTheMonitorRuns) {
    Sim sim;
    TempDir dir("e2e-console");
    const int port = freePort();
    MonitorOptions o;
    o.runFor = 3;
    o.journal = (dir.path() / "journal.sqlite").string();
    o.sections = "[console]\nlisten=0.0.0.0:" + std::to_string(port) + "\n";
    Monitor monitor(sim, sim.login(), o);
    ASSERT_TRUE(monitor.waitForLog("aid=", 5s)) << monitor.out();
    const Exit e = monitor.wait(5s);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(countLines(monitor.logLines(), "[console] 未启动: 0.0.0.0:" + std::to_string(port)),
              1u)
        << monitor.out();
    EXPECT_EQ(countLines(monitor.logLines(), "网页控制台已启动"), 0u);
    httplib::Client client("127.0.0.1", port);
    // The connection fails, so Get returns an empty result that tests false.
    EXPECT_FALSE(client.Get("/api/snapshot")) << "nothing listens";
}

}  // namespace
}  // namespace vantrell::e2e
