/*
 * Checks the text helpers case by case: getSubstr cutting between markers, getInt and getIntPlain
 * keeping the integer part, formatGeneral, formatExact and formatFixed writing numbers, toNumber
 * and tryNumber reading them, and that these number texts keep "." under a decimal-comma C locale.
 * Each test runs a table of inputs through one function.
 */
#include "core/base/text_ops.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "support/decimal_comma_locale.h"

namespace vantrell {
namespace {

struct SubstrCase {
    const char* name;
    std::string s, lstr, rstr, expected;
};

TEST(GetSubstr, MarkerRules) {
    // A missing left marker makes the search start at its length minus one: "wxyz" in "0123456789"
    // starts at 3, and the "9" at 9 leaves "345678"; a one-character marker starts at 0, and
    // "wxyz" in "ab" starts past the text, giving "".
    const SubstrCase cases[] = {
        {"both markers", "a[b]c", "[", "]", "b"},
        {"missing right marker gives empty", "a[b]c", "[", ")", ""},
        {"missing one-char left marker starts at 0", "abc", "x", "c", "ab"},
        {"missing left marker starts at its length - 1", "0123456789", "wxyz", "9", "345678"},
        {"left marker at the very end", "abc[", "[", "]", ""},
        {"first occurrences only", "<a>1</a><a>2</a>", "<a>", "</a>", "1"},
        {"right marker searched after the left one", "]x[y]", "[", "]", "y"},
        {"empty text", "", "[", "]", ""},
        {"missing left marker longer than the text", "ab", "wxyz", "b", ""},
        {"empty right marker gives empty", "a[b]", "[", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(getSubstr(c.s, c.lstr, c.rstr), c.expected) << c.name;
}

TEST(GetInt, CutsBeforeTheFirstPoint) {
    // Only the text before the first '.' is kept and nothing else changes: the sign stays in "-0",
    // a leading blank and the commas stay, ".5" gives "" and text without a point comes back
    // whole.
    const std::pair<std::string, std::string> cases[] = {
        {"7", "7"},          {"12.9", "12"},    {"-0.5", "-0"}, {"1,234.5", "1,234"},
        {"1234.99", "1234"}, {"-0.50", "-0"},   {"", ""},       {".5", ""},
        {"1.2.3", "1"},      {" 45.00", " 45"}, {"abc", "abc"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(getInt(in), out) << in;
}

TEST(GetIntPlain, RemovesThousandsSeparators) {
    // As getInt, with every comma removed as well: "-12,345,678.99" gives "-12345678".
    const std::pair<std::string, std::string> cases[] = {
        {"1,234.5", "1234"}, {"7", "7"}, {"-12,345,678.99", "-12345678"}, {"1,2,3", "123"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(getIntPlain(in), out) << in;
}

TEST(FormatGeneral, FifteenDigitsNoTrailingZeros) {
    // At most 15 significant digits with trailing zeros dropped, so 2/3 ends in ...667; an
    // exponent starts at 1e15 and below 0.0001, written with an upper-case E and no plus sign;
    // -0.0 gives "0".
    const std::pair<double, std::string> cases[] = {
        {1500, "1500"},
        {3895.50, "3895.5"},
        {-75, "-75"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.0001, "0.0001"},
        {1.5e-7, "1.5E-7"},
        {2.0 / 3.0, "0.666666666666667"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(formatGeneral(v), text) << text;
    EXPECT_EQ(formatGeneral(std::nan("")), "NAN");
}

TEST(FormatExact, ReadsBackAsTheSameDouble) {
    // The texts keep as many digits as reading back needs (0.1 + 0.2 takes 17) and write an
    // exponent in lower case with a sign and two digits, as in "1e+20".
    const std::pair<double, std::string> cases[] = {
        {3790.5, "3790.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {5000000.25, "5000000.25"},
        {-1234.75, "-1234.75"},
        {1e20, "1e+20"},
        {1.5e-7, "1.5e-07"},
        {0.0, "0"},
    };
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(formatExact(v), text) << text;
        EXPECT_EQ(toNumber(formatExact(v)), v) << text;
    }
}

TEST(ToNumber, AcceptsDecimalTextsOnly) {
    // Blanks, tabs and line ends around the number, a sign, an exponent and a leading point are
    // taken; thousands commas, trailing text, inf, nan, hex and a doubled sign are refused by both
    // functions.
    const std::pair<std::string, double> good[] = {
        {"1234", 1234},       {"-0", 0},      {" 45 ", 45}, {"+3.5", 3.5}, {"1e3", 1000},
        {"-120.25", -120.25}, {"\t7\r\n", 7}, {".5", 0.5}};
    for (const auto& [text, v] : good) EXPECT_DOUBLE_EQ(toNumber(text), v) << text;
    const std::string bad[] = {"",    "   ", "abc",  "1,234", "12abc",
                               "inf", "nan", "0x10", "1 2",   "--1"};
    for (const auto& text : bad) {
        EXPECT_THROW(toNumber(text), std::invalid_argument) << text;
        EXPECT_FALSE(tryNumber(text).has_value()) << text;
    }
}

TEST(FormatFixed, RoundsToTheGivenDecimals) {
    // A tie that is exact in binary, -0.125, becomes "-0.12"; 66.66 with no decimals rounds up to
    // "67"; 1e20 is written out in full.
    const std::tuple<double, int, std::string> cases[] = {
        {20, 2, "20.00"},    {3769.874, 2, "3769.87"}, {-0.125, 2, "-0.12"},
        {66.66, 0, "67"},    {1234.5, 1, "1234.5"},    {1e20, 0, "100000000000000000000"},
        {0.005, 3, "0.005"},
    };
    for (const auto& [v, decimals, text] : cases) EXPECT_EQ(formatFixed(v, decimals), text) << text;
}

// A desktop application switches the C library to the user's number format; number texts
// in and out keep the "." decimal all the same.
TEST(NumberTexts, IgnoreADecimalCommaLocale) {
    // The locale object switches the C library to a decimal comma for this test; where the machine
    // has no such locale, the test returns without checking.
    const testing::DecimalCommaLocale locale;
    if (!locale.active()) return;
    struct Case {
        const char* name;
        std::string text, expected;
    };
    // Every text is made while the comma locale is active and must still hold a '.'.
    const Case cases[] = {
        {"general with decimals", formatGeneral(66.66), "66.66"},
        {"general with an exponent", formatGeneral(1.5e-7), "1.5E-7"},
        {"fixed two decimals", formatFixed(3769.87, 2), "3769.87"},
        {"exact", formatExact(3790.5), "3790.5"},
        {"parsed and written back", formatGeneral(toNumber("3895.5")), "3895.5"},
        {"parsed optional", formatFixed(tryNumber(" 20.25 ").value_or(0), 2), "20.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
    // The locale's own decimal comma is refused as well.
    EXPECT_THROW(toNumber("66,66"), std::invalid_argument);
}

}  // namespace
}  // namespace vantrell
