/*
 * Checks findMarker against std::string_view::find as the reference: a table of hand-picked edge
 * cases, then random texts, with every result position or npos compared. A failure message names
 * the text, the needle and the start position.
 */
#include "core/base/marker_find.h"

#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

TEST(FindMarker, AgreesWithStringViewFind) {
    struct Case {
        std::string_view s, needle;
        std::size_t from;
    };
    // Covers an empty needle at the end of the text and past it ("abc" from 4 gives npos), a
    // needle longer than the text, a needle cut short at the end ("</tr" for "</tr>"), and a long
    // run of 'a' where each partial "aa" match must be dropped before the real "aab".
    const Case cases[] = {
        {"", "", 0},
        {"abc", "", 3},
        {"abc", "", 4},
        {"", "a", 0},
        {"abc", "abc", 0},
        {"abc", "abcd", 0},
        {"abcabc", "bc", 2},
        {"</td></tr>", "</tr>", 0},
        {"</tr", "</tr>", 0},
        {"x</tr>", "</tr>", 2},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aab", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findMarker(c.s, c.needle, c.from), c.s.find(c.needle, c.from))
            << c.s << " / " << c.needle << " from " << c.from;
}

// Random texts over a small alphabet, so that partial matches, first-and-last-character
// candidates and matches at every block boundary and at the very end all occur.
TEST(FindMarker, RandomTextsAgreeWithStringViewFind) {
    // A fixed seed makes every round reproducible, so a failing text can be found again.
    std::mt19937 rng(12345);
    // '<' appears twice in the alphabet, so it comes up about twice as often and starts many
    // partial "</tr>" matches.
    const std::string_view alphabet = "<</tr>d";
    const auto randomText = [&](std::size_t n) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) t += alphabet[rng() % alphabet.size()];
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string s = randomText(rng() % 70);
        // Every third round searches for "</tr>"; the others use a random needle of 0 to 6
        // characters, empty included.
        const std::string needle = round % 3 == 0 ? std::string("</tr>") : randomText(rng() % 7);
        // The start runs up to size + 1, so starts at the end and one past it are checked; an
        // empty text always starts at 0.
        const std::size_t from = s.empty() ? 0 : rng() % (s.size() + 2);
        // ASSERT ends the test at the first disagreement instead of printing up to 20000 failures.
        ASSERT_EQ(findMarker(s, needle, from), std::string_view(s).find(needle, from))
            << '"' << s << "\" / \"" << needle << "\" from " << from;
    }
}

}  // namespace
}  // namespace vantrell
