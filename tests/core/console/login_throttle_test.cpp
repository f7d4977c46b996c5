/*
 * Drives LoginThrottle with failed, succeeded and locked calls at chosen times. Five failures of
 * one name within fifteen minutes lock that name from every address, each lock lasting fifteen
 * minutes after the fifth failure. Five failures from one address lock that address for every
 * name. A success clears a name's count but not an address's, and a failure fifteen minutes old no
 * longer counts.
 */
#include "core/console/login_throttle.h"

#include <string>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

// Times passed to the throttle are in milliseconds, so minute m is m * kMinute.
constexpr std::int64_t kMinute = 60 * 1000;

// count failed sign-ins, one a minute from `minute` on, of the names and addresses given for
// each (a name or address of "*" is made unique per failure).
void fail(LoginThrottle& t, int count, int minute, const std::string& user,
          const std::string& address) {
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        t.failed(user == "*" ? "user" + n : user, address == "*" ? "10.0.0." + n : address,
                 (minute + i) * kMinute);
    }
}

TEST(LoginThrottle, FiveFailuresOfANameLockItFifteenMinutesFromAnyAddress) {
    LoginThrottle t;
    fail(t, 4, 0, "王芳", "*");
    EXPECT_FALSE(t.locked("王芳", "10.9.9.9", 3 * kMinute)) << "four";
    fail(t, 1, 4, "王芳", "*");
    EXPECT_TRUE(t.locked("王芳", "10.9.9.9", 4 * kMinute)) << "five, another address";
    EXPECT_FALSE(t.locked("李强", "10.9.9.9", 4 * kMinute)) << "other names sign in";
    EXPECT_TRUE(t.locked("王芳", "10.9.9.9", 18 * kMinute)) << "14 minutes on";
    // The fifth failure was at minute 4, so the lock lasts until just before minute 19.
    EXPECT_FALSE(t.locked("王芳", "10.9.9.9", 19 * kMinute)) << "15 minutes on";
    fail(t, 1, 19, "王芳", "*");
    // A failure after the lock has ended starts a new run of one, not a sixth.
    EXPECT_FALSE(t.locked("王芳", "10.9.9.9", 19 * kMinute)) << "the count starts again";
}

TEST(LoginThrottle, FiveFailuresFromAnAddressLockItForEveryName) {
    LoginThrottle t;
    fail(t, 5, 0, "*", "10.0.0.1");
    EXPECT_TRUE(t.locked("王芳", "10.0.0.1", 5 * kMinute));
    EXPECT_FALSE(t.locked("王芳", "10.0.0.2", 5 * kMinute));
    t.succeeded("王芳");
    EXPECT_TRUE(t.locked("王芳", "10.0.0.1", 5 * kMinute))
        << "a name's success does not free the address";
}

TEST(LoginThrottle, OldFailuresAndASuccessStartTheCountAgain) {
    LoginThrottle t;
    fail(t, 4, 0, "王芳", "*");
    fail(t, 1, 15, "王芳", "*");
    // At minute 15 the counted failures are those at minutes 1, 2, 3 and 15; the one at minute 0
    // has aged out, so four remain.
    EXPECT_FALSE(t.locked("王芳", "z", 15 * kMinute)) << "the first is 15 minutes old";
    // The failures at minutes 16 to 18 keep the count at four, because minutes 1, 2 and 3 age out
    // as they arrive.
    fail(t, 3, 16, "王芳", "*");
    t.succeeded("王芳");
    fail(t, 4, 19, "王芳", "*");
    // The success cleared the name's count, leaving only the failures at minutes 19 to 22.
    EXPECT_FALSE(t.locked("王芳", "z", 22 * kMinute)) << "four since the success";
    fail(t, 1, 23, "王芳", "*");
    EXPECT_TRUE(t.locked("王芳", "z", 23 * kMinute));
}

TEST(LoginThrottle, MadeUpNamesDoNotPileUpNorUnlockTheRecentOnes) {
    LoginThrottle t;
    // There are twenty thousand failures, each under its own name and address, one per minute.
    // Afterwards the name's five recent failures must still lock it, and the first made-up name,
    // failed once long ago, stays free.
    fail(t, 20000, 0, "*", "*");
    fail(t, 4, 20000, "王芳", "*");
    fail(t, 1, 20004, "王芳", "*");
    EXPECT_TRUE(t.locked("王芳", "z", 20004 * kMinute));
    EXPECT_FALSE(t.locked("user0", "z", 20004 * kMinute));
}

}  // namespace
}  // namespace vantrell
