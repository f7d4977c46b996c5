/*
 * Exercises JournalUsers, the console's user table kept in the journal database, once per backend
 * through the BothJournals fixture. Two JournalUsers opened on separate connections act as two
 * stations, so each change made through one must be visible through the other. The second test
 * checks that addUser rejects bad names and short passwords with std::invalid_argument and stores
 * nothing.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/console/journal_users.h"
#include "core/console/password_hash.h"
#include "support/case_name.h"
#include "support/journal_backends.h"

namespace vantrell::testing {
namespace {

// The console's users in the journal's database, on both backends.
class UsersJournal : public BothJournals {};

TEST_P(UsersJournal, AUserIsAddedFoundByEveryStationGivenANewPasswordAndRemoved) {
    JournalUsers desk1(open());
    desk1.addUser("王芳", ConsoleRole::Operator, "银价3800涨了", "2026-03-02 09:00:00");
    desk1.addUser("admin", ConsoleRole::Admin, "long enough", "2026-03-02 09:00:00");

    // A second connection: anything it finds comes from the database, not from desk1's object.
    JournalUsers desk2(open());
    auto found = desk2.findUser("王芳");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->role, ConsoleRole::Operator);
    EXPECT_TRUE(passwordMatches(found->passwordHash, "银价3800涨了"));
    EXPECT_EQ(found->passwordHash.find("银价"), std::string::npos) << "only the hash is kept";
    // '王' is a prefix of '王芳', so a prefix lookup would find it here.
    EXPECT_FALSE(desk2.findUser("王")) << "names match whole";
    std::vector<std::string> names;
    for (const auto& u : desk2.users()) names.push_back(u.name);
    // The ASCII name comes first: 'a' is 0x61, below 0xE7, the first UTF-8 byte of 王.
    EXPECT_EQ(names, (std::vector<std::string>{"admin", "王芳"}));

    EXPECT_TRUE(desk2.setPassword("王芳", "a new password", "2026-03-02 10:00:00"));
    EXPECT_TRUE(passwordMatches(desk1.findUser("王芳")->passwordHash, "a new password"));
    // An unknown name is reported by returning false rather than by throwing.
    EXPECT_FALSE(desk2.setPassword("nobody", "a new password", "2026-03-02 10:00:00"));

    EXPECT_TRUE(desk1.removeUser("王芳"));
    EXPECT_FALSE(desk2.findUser("王芳"));
    // A second removal finds nothing and returns false.
    EXPECT_FALSE(desk1.removeUser("王芳"));
}

TEST_P(UsersJournal, RefusesATakenNameABadNameAndAShortPassword) {
    JournalUsers users(open());
    users.addUser("王芳", ConsoleRole::Viewer, "12345678", "2026-03-02 09:00:00");
    struct Case {
        std::string name, password;
    };
    // In order: a taken name, an empty name, one with a blank, one with a quote, 65 characters, a
    // seven-character password and an empty one.
    for (const Case& c :
         {Case{"王芳", "another one"}, Case{"", "long enough"}, Case{"two words", "long enough"},
          Case{"a'b", "long enough"}, Case{std::string(65, 'a'), "long enough"},
          Case{"李强", "1234567"}, Case{"李强", ""}})
        EXPECT_THROW(users.addUser(c.name, ConsoleRole::Admin, c.password, "2026-03-02 09:00:00"),
                     std::invalid_argument)
            << c.name << " / " << c.password;
    EXPECT_EQ(users.users().size(), 1u);
    EXPECT_EQ(users.findUser("王芳")->role, ConsoleRole::Viewer) << "the first one stays";
    // Eight characters of three bytes each are eight, not 24.
    EXPECT_NO_THROW(users.addUser("李强", ConsoleRole::Viewer, "银价银价银价银价", "x"));
    EXPECT_THROW(users.addUser("赵敏", ConsoleRole::Viewer, "银价银价银价银", "x"),
                 std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Backends, UsersJournal, kBothBackends, NameByWhat());

}  // namespace
}  // namespace vantrell::testing
