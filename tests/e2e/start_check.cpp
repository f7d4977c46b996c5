/*
 * Runs the given program against the simulator for 3 seconds and checks that every task path was
 * polled, each request carrying the session cookie and the session id. Its log must show the
 * start, the masked cookie names and the id, while the cookie values appear neither in the output
 * nor in the snapshot.
 */
#include "e2e/start_check.h"

#include <gtest/gtest.h>

#include "e2e/e2e_harness.h"

namespace vantrell::e2e {

// The start sequence against the simulator: surface page, session id, the nine workers, each
// request with the session's cookie and id; the log shows the cookie names, never the values.
void checkStartPollsTheNineTasks(const std::vector<std::string>& program) {
    Sim sim;
    const std::string cookie = sim.login();
    const std::string aid = sim.sessionId(cookie);
    ASSERT_FALSE(aid.empty());
    MonitorOptions o;
    o.runFor = 3;
    o.program = program;
    Monitor monitor(sim, cookie, o);
    const Exit exit = monitor.wait();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 0) << monitor.err();

    for (const auto& [task, path] : taskPaths()) {
        const auto requests = sim.requests(path);
        ASSERT_FALSE(requests.empty()) << "task " << task << " was not polled";
        for (const auto& r : requests) {
            EXPECT_EQ(r["cookie"], cookie) << path;
            // The query and body are joined so the session id counts wherever the request puts it.
            const std::string all =
                r["query"].get<std::string>() + "&" + r["body"].get<std::string>();
            EXPECT_NE(all.find("AUsessionId=" + aid), std::string::npos) << path << ": " << all;
        }
    }
    const std::string out = monitor.out();
    EXPECT_NE(out.find("=>启动开始..."), std::string::npos) << out;
    EXPECT_NE(out.find("=>DWRSESSIONID=***; JSESSIONID=***\n"), std::string::npos) << out;
    EXPECT_NE(out.find("=>aid=" + aid + "\n"), std::string::npos) << out;
    for (const std::string name : {"DWRSESSIONID=", "JSESSIONID="}) {
        // The value runs from after the name to the next ';'; for a last cookie with no ';', find
        // gives npos and substr takes the rest, e.g. "A=x; B=y" yields "x" and "y".
        const auto p = cookie.find(name) + name.size();
        const std::string value = cookie.substr(p, cookie.find(';', p) - p);
        EXPECT_EQ(out.find(value), std::string::npos) << "cookie value in the log";
        EXPECT_EQ(monitor.snapshot().dump().find(value), std::string::npos)
            << "cookie value in the snapshot";
    }
}

}  // namespace vantrell::e2e
