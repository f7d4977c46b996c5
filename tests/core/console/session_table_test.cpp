/*
 * Checks SessionTable. The table opens a session for a user and role at a given time and returns a
 * token and a separate CSRF value. It finds a session only by its exact token, and each find
 * restarts the idle time. Sessions end on close, on closeUser, or after twelve idle hours. The
 * file also checks the form and uniqueness of randomToken, the whole-text comparison of
 * sameSecret, and the names and rights of the three console roles.
 */
#include "core/console/session_table.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

// Twelve hours in milliseconds, the same unit as the times passed to open and find.
constexpr std::int64_t kIdle = 12LL * 60 * 60 * 1000;

TEST(SessionTable, ATokenFindsItsSessionUntilSignOutOrTwelveIdleHours) {
    SessionTable table;
    const auto a = table.open("王芳", ConsoleRole::Operator, 0);
    const auto b = table.open("李强", ConsoleRole::Viewer, 0);
    EXPECT_EQ(a.token.size(), 64u) << "256 bits as hex";
    EXPECT_NE(a.token, b.token);
    EXPECT_NE(a.token, a.csrf);

    auto s = table.find(a.token, kIdle - 1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->user, "王芳");
    EXPECT_EQ(s->role, ConsoleRole::Operator);
    EXPECT_EQ(s->csrf, a.csrf);
    // The find at kIdle - 1 restarted the idle time, so at 2 * kIdle - 2 the session has been idle
    // for kIdle - 1 and is still found.
    EXPECT_TRUE(table.find(a.token, 2 * kIdle - 2)) << "each request restarts the idle time";
    // b was opened at 0 and never looked up, so at kIdle it has been idle for exactly twelve
    // hours, which already ends it.
    EXPECT_FALSE(table.find(b.token, kIdle)) << "idle twelve hours";
    EXPECT_FALSE(table.find(b.token, 0)) << "an ended session stays ended";

    // Empty text, the CSRF value, the token without its first character and the token with one
    // character added must not find a.
    for (const std::string& other : {std::string(), a.csrf, a.token.substr(1), a.token + "0"})
        EXPECT_FALSE(table.find(other, kIdle)) << other;
    table.close(a.token);
    // a was last found at 2 * kIdle - 2 and would still be within its idle time, so only close
    // ends it here.
    EXPECT_FALSE(table.find(a.token, 2 * kIdle - 1));
    // b ended by idling and a is closed, so the table is empty: the expired session was removed,
    // not just hidden.
    EXPECT_EQ(table.size(), 0u);
}

TEST(SessionTable, ARemovedUserLosesEverySession) {
    SessionTable table;
    const auto a1 = table.open("王芳", ConsoleRole::Admin, 0);
    const auto a2 = table.open("王芳", ConsoleRole::Admin, 0);
    const auto b = table.open("李强", ConsoleRole::Viewer, 0);
    table.closeUser("王芳");
    EXPECT_FALSE(table.find(a1.token, 1));
    EXPECT_FALSE(table.find(a2.token, 1));
    EXPECT_TRUE(table.find(b.token, 1));
}

TEST(SessionTable, IdleSessionsAreDroppedWhenOthersOpen) {
    // With the table built with 1000, fifty sessions opened at 0 are gone after one more opens at
    // 1000, with no find made on them.
    SessionTable table(1000);
    for (int i = 0; i < 50; ++i) table.open("u" + std::to_string(i), ConsoleRole::Viewer, 0);
    table.open("late", ConsoleRole::Viewer, 1000);
    EXPECT_EQ(table.size(), 1u);
}

TEST(RandomToken, IsSixtyFourHexDigitsAndNeverRepeats) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string t = randomToken();
        // Only lowercase hexadecimal digits are allowed.
        ASSERT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
        ASSERT_EQ(t.size(), 64u);
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(SameSecret, ComparesWholeTexts) {
    struct Case {
        std::string a, b;
        bool same;
    };
    // A shorter text that is a prefix of the other must differ, and two empty texts count as the
    // same.
    for (const Case& c : {Case{"abc", "abc", true}, Case{"abc", "abd", false},
                          Case{"abc", "ab", false}, Case{"", "", true}, Case{"", "a", false}})
        EXPECT_EQ(sameSecret(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(ConsoleRole, NamesAndRights) {
    struct Case {
        std::string name;
        ConsoleRole role;
        bool handles, manages;
    };
    for (const Case& c : {Case{"viewer", ConsoleRole::Viewer, false, false},
                          Case{"operator", ConsoleRole::Operator, true, false},
                          Case{"admin", ConsoleRole::Admin, true, true}}) {
        EXPECT_EQ(parseConsoleRole(c.name), c.role);
        EXPECT_EQ(consoleRoleName(c.role), c.name);
        EXPECT_EQ(mayHandleAlarms(c.role), c.handles) << c.name;
        EXPECT_EQ(mayManageUsers(c.role), c.manages) << c.name;
    }
    // Parsing takes only the exact lowercase name: other cases, unknown names and trailing spaces
    // are refused.
    for (const char* bad : {"", "Admin", "root", "admin "})
        EXPECT_FALSE(parseConsoleRole(bad)) << bad;
}

}  // namespace
}  // namespace vantrell
