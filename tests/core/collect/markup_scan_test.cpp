/*
 * Tests the markup helpers that the parsers use to cut pages apart: piece and row splitting, a
 * one-pass table reader, a marker skip and small text cleaners. The cases pin down the edges:
 * empty input, leading and trailing separators, truncated closing tags, missing markers and
 * offsets past the end.
 */
#include "core/collect/markup_scan.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace vantrell::markup {
namespace {

using Pieces = std::vector<std::string_view>;

// A leading separator yields an empty first piece and empty pieces between separators are kept,
// but a trailing separator adds none. So "a|b|" gives a and b, and "|" gives one empty piece.
TEST(SplitPieces, RemainderOnlyWhenNotEmpty) {
    struct Case {
        const char* name;
        std::string_view text;
        Pieces expected;
    };
    const Case cases[] = {
        {"empty text gives no piece", "", {}},
        {"no separator gives one piece", "abc", {"abc"}},
        {"white space alone is one piece", " \r\n", {" \r\n"}},
        {"trailing separator adds no empty piece", "a|b|", {"a", "b"}},
        {"empty pieces between separators count", "a||b", {"a", "", "b"}},
        {"leading separator gives an empty first piece", "|a", {"", "a"}},
        {"separator alone", "|", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitPieces(c.text, "|"), c.expected) << c.name;
}

// Each row keeps its opening <tr> and loses its </tr>. Text after the last </tr> becomes the
// remainder. empty is set only for an empty body, not for one holding white space.
TEST(SplitRows, EveryPieceBeforeARowEndIsARow) {
    struct Case {
        const char* name;
        std::string_view body;
        Pieces rows;
        std::string_view remainder;
        bool empty;
    };
    const Case cases[] = {
        {"rows then white space", "<tr>1</tr><tr>2</tr>\n", {"<tr>1", "<tr>2"}, "\n", false},
        {"body ending directly with </tr> keeps its last row",
         "<tr>1</tr><tr>2</tr>",
         {"<tr>1", "<tr>2"},
         "",
         false},
        {"white space only", " \n\t", {}, " \n\t", false},
        {"empty body", "", {}, "", true},
    };
    for (const auto& c : cases) {
        const TableRows t = splitRows(c.body);
        EXPECT_EQ(t.rows, c.rows) << c.name;
        EXPECT_EQ(t.remainder, c.remainder) << c.name;
        EXPECT_EQ(t.empty, c.empty) << c.name;
    }
}

// tableRows reads the body and its rows in one pass; it must give what the two steps give.
TEST(TableRows, AgreesWithTableBodyThenSplitRows) {
    // A differential check: whether tableRows finds a body must agree with hasTableBody, and its
    // rows, remainder and empty flag must equal splitRows(tableBody(page)).
    const auto check = [](std::string_view page) {
        const auto fused = tableRows(page);
        ASSERT_EQ(fused.has_value(), hasTableBody(page)) << page;
        if (!fused) return;
        const TableRows two = splitRows(tableBody(page));
        EXPECT_EQ(fused->rows, two.rows) << page;
        EXPECT_EQ(fused->remainder, two.remainder) << page;
        EXPECT_EQ(fused->empty, two.empty) << page;
    };
    const std::string_view open = "<tbody id=\"ec_table_body\" >";
    // The fragments include truncated closers such as </t, </tb and </tr, and a second opening
    // tag, to test partial matches at every boundary.
    const std::string_view pieces[] = {
        "</tr>", "</tbody>", "</td>", "</t", "<", "x", "\n", "<tbody id=\"ec_table_body\" >",
        "</tb",  "</tr"};
    // The fixed seed makes the 5000 pages the same on every run, so a failure can be reproduced.
    // Every fourth page starts without the opening tag, to test the path where no body is found.
    std::mt19937 rng(777);
    for (int round = 0; round < 5000; ++round) {
        std::string page = round % 4 == 0 ? "" : std::string(open);
        const std::size_t n = rng() % 30;
        for (std::size_t i = 0; i < n; ++i) page += pieces[rng() % std::size(pieces)];
        check(page);
    }
    // Fixed edge pages: empty, an opening tag alone, an empty body and a single row.
    check("");
    check(open);
    check(std::string(open) + "</tbody>");
    check(std::string(open) + "<tr>1</tr></tbody>");
}

// Per the cases, k is how far past the marker's start the view moves, whatever the marker's
// length. In "xx<td class>7" the marker starts at 2, so k=3 leaves " class>7" and k=2 leaves "d
// class>7". With no marker the view keeps the text from k-1, so "0123456789" with k=5 gives
// "456789". Positions past the end leave an empty view.
TEST(AdvancePast, MissingMarkerKeepsTextFromKMinusOne) {
    struct Case {
        const char* name;
        std::string_view text, marker;
        std::size_t k;
        std::string_view expected;
    };
    const Case cases[] = {
        {"found", "xx<td class>7", "<td", 3, " class>7"},
        {"inside the marker", "xx<td class>7", "<td class>", 2, "d class>7"},
        {"missing marker", "0123456789", "<td", 5, "456789"},
        {"missing marker beyond the end", "012", "<td", 20, ""},
        {"advance past the end", "<td", "<td", 20, ""},
    };
    for (const auto& c : cases) {
        std::string_view s = c.text;
        advancePast(s, c.marker, c.k);
        EXPECT_EQ(s, c.expected) << c.name;
    }
}

TEST(MarkupText, CellTextTitleAndTrim) {
    // cellText takes the text from the first > to the next <. A nested div therefore leaves only
    // the empty text before it.
    EXPECT_EQ(cellText("td x>\r\n\t\t12.50\r\n\t</td>"), "12.50");
    EXPECT_EQ(cellText("td x><div>1</div></td>"), "");
    // CR LF pairs of the raw text go first, then tabs: a pair split by a tab stays.
    EXPECT_EQ(cellText(">\r\t\n<"), "\r\n");
    EXPECT_EQ(cellText(">a\r\r\nb\t\n<"), "a\rb\n");
    EXPECT_EQ(titleAt(" ><div title=\"1001\">1001</div>"), "1001");
    // Control bytes and spaces are trimmed from both ends, including \x01 after the trailing
    // space.
    EXPECT_EQ(trimControl("\r\n\t 5123.00 \x01"), "5123.00");
    EXPECT_EQ(trimControl("\xE7\x8E\xB0 "), "\xE7\x8E\xB0");  // bytes above 127 are kept
    EXPECT_EQ(removeAll("a&nbsp;b&nbsp;", "&nbsp;"), "ab");
    // tableBody returns what lies between the exact opening tag and </tbody>, including any </tr>
    // inside.
    EXPECT_EQ(tableBody("<tbody id=\"ec_table_body\" >X</tr></tbody>"), "X</tr>");
    // The opening tag must match exactly, with the space before >. Without that space no body is
    // found.
    EXPECT_FALSE(hasTableBody("<tbody id=\"ec_table_body\">"));
}

}  // namespace
}  // namespace vantrell::markup
