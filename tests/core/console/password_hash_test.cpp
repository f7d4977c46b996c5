/*
 * Checks that hashPassword returns an Argon2id-encoded string that has a fresh salt per call and
 * does not contain the password text. It also checks that passwordMatches accepts only the exact
 * password and rejects any hash it cannot read.
 */
#include "core/console/password_hash.h"

#include <string>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

TEST(PasswordHash, IsArgon2idSaltedAndMatchesOnlyItsPassword) {
    const std::string hash = hashPassword("银价3800!");
    // rfind with position 0 matches only at the start, so this checks the prefix.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("银价3800!"), std::string::npos);
    EXPECT_NE(hashPassword("银价3800!"), hash) << "each hash has a salt of its own";

    struct Case {
        std::string password;
        bool matches;
    };
    // A password missing its last character, the empty text and one with an added newline must all
    // fail to match.
    for (const Case& c : {Case{"银价3800!", true}, Case{"银价3800", false}, Case{"", false},
                          Case{"银价3800!\n", false}})
        EXPECT_EQ(passwordMatches(hash, c.password), c.matches) << c.password;
}

TEST(PasswordHash, ADamagedOrEmptyHashMatchesNothing) {
    const std::string hash = hashPassword("");
    EXPECT_TRUE(passwordMatches(hash, ""));
    // The damaged forms are: empty, cut short by four characters, plain text, and 200 repeated
    // characters. Each must fail even against the empty password that the whole hash matches.
    for (const std::string& damaged : {std::string(), hash.substr(0, hash.size() - 4),
                                       std::string("plain text"), std::string(200, 'x')})
        EXPECT_FALSE(passwordMatches(damaged, "")) << damaged;
}

}  // namespace
}  // namespace vantrell
