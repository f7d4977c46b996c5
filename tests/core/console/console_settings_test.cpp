/*
 * Checks how readConsolePlan turns the [console] settings listen, cert, key and insecure into a
 * plan: whether the console is on, which host and port it would serve, and whether it refuses to
 * start. Each table row is written into a fresh temporary settings store, read once, and compared
 * with the row. By the rows, plain listening is accepted on loopback names and addresses. Any
 * other address is refused unless insecure is 1 or both cert and key are set. A listen value
 * without a valid port, or with an unbracketed IPv6 address, is refused.
 */
#include "core/console/console_settings.h"

#include <string>

#include <gtest/gtest.h>

#include "core/settings/settings_store.h"
#include "support/case_name.h"
#include "support/doubles.h"

namespace vantrell {
namespace {

// One row holds the four setting values as written, then the expected on flag, host, port and
// whether a refusal is given; a refused row can still expect on to be true.
struct PlanCase {
    std::string what;
    std::string listen, cert, key, insecure;
    bool on;
    std::string host;
    int port;
    bool refused;
};

const PlanCase kPlanCases[] = {
    {"off by default", "", "", "", "", false, "", 0, false},
    {"loopback, plain", "127.0.0.1:8650", "", "", "", true, "127.0.0.1", 8650, false},
    {"localhost, plain", "localhost:8650", "", "", "", true, "localhost", 8650, false},
    {"IPv6 loopback", "[::1]:8650", "", "", "", true, "::1", 8650, false},
    {"any address, plain", "0.0.0.0:8650", "", "", "", true, "0.0.0.0", 8650, true},
    {"a desk address, plain", "10.1.2.3:8650", "", "", "", true, "10.1.2.3", 8650, true},
    {"any address, plain, insecure=1", "0.0.0.0:8650", "", "", "1", true, "0.0.0.0", 8650, false},
    {"any address, TLS", "0.0.0.0:8650", "/etc/c.pem", "/etc/k.pem", "", true, "0.0.0.0", 8650,
     false},
    {"cert without key", "0.0.0.0:8650", "/etc/c.pem", "", "", true, "0.0.0.0", 8650, true},
    {"no port", "0.0.0.0", "", "", "", true, "", 0, true},
    {"port 0", "127.0.0.1:0", "", "", "", true, "", 0, true},
    {"port too large", "127.0.0.1:70000", "", "", "", true, "", 0, true},
    {"IPv6 without brackets", "::1:8650", "", "", "", true, "", 0, true},
};

class ConsolePlanRead : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ConsolePlanRead, StartsOnlyWhatIsSafe) {
    const PlanCase& c = GetParam();
    testing::TempSettings settings;
    SettingsStore& s = settings.store();
    s.set("console", "listen", c.listen);
    s.set("console", "cert", c.cert);
    s.set("console", "key", c.key);
    s.set("console", "insecure", c.insecure);
    const ConsolePlan plan = readConsolePlan(s);
    EXPECT_EQ(plan.on, c.on);
    EXPECT_EQ(!plan.refusal.empty(), c.refused) << plan.refusal;
    // Rows whose listen value cannot be parsed expect port 0, so host and port are compared only
    // when a real port is expected.
    if (c.port != 0) {
        EXPECT_EQ(plan.server.host, c.host);
        EXPECT_EQ(plan.server.port, c.port);
    }
    if (c.refused) {
        EXPECT_NE(plan.refusal.find("[console]"), std::string::npos) << "the log names the section";
    }
}

// caseName turns each row's what text into the test's name.
INSTANTIATE_TEST_SUITE_P(Settings, ConsolePlanRead, ::testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return testing::caseName(info.param.what); });

}  // namespace
}  // namespace vantrell
