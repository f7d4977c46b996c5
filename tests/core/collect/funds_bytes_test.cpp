// Task 10's page is parsed from its GB18030 bytes a row at a time; the result stays what the
// parse of the whole decoded page gives, on well-formed pages and on pages with broken bytes
// anywhere: at row ends, before markers, inside cells.

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"
#include "core/collect/answer_parser.h"
#include "support/case_name.h"
#include "support/files.h"

namespace vantrell {
namespace {

// Task number passed to parsesGb18030 and to both parsers.
constexpr int kFunds = 10;

// Holds the rows and totals, or the thrown message, so that two parses compare with the defaulted
// ==. Two parses that throw the same message count as equal.
struct Outcome {
    std::vector<std::vector<std::string>> rows;
    std::vector<double> totals;
    std::string error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Both parses get the same on-line ids and large-funds level, so any difference comes from the
// input path alone.
ParseContext context() {
    ParseContext ctx;
    ctx.online = std::make_shared<const std::unordered_set<std::string>>(
        std::unordered_set<std::string>{"163100001", "163100002", "163100007"});
    ctx.largeFundsLevel = "0.1";
    return ctx;
}

template <class Parse>
Outcome outcomeOf(Parse parse) {
    Outcome o;
    try {
        const auto result = parse();
        if (!result) return o;
        const auto& funds = std::get<CustomerFundsResult>(*result);
        o.rows = funds.rows;
        o.totals = funds.totals;
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    return o;
}

// The bytes' parse against the decoded page's; false when the bytes are not parsed as such.
bool sameAsDecoded(const std::string& bytes) {
    // parsesGb18030 decides whether the byte path applies. When it declines, the comparison is
    // skipped and the caller sees false.
    if (!parsesGb18030(kFunds, bytes)) return false;
    const Outcome decoded =
        outcomeOf([&] { return parseAnswer(kFunds, gb18030ToUtf8(bytes), context()); });
    const Outcome raw = outcomeOf([&] { return parseGb18030Answer(kFunds, bytes, context()); });
    // A mismatch fails the test here, but true is still returned because the bytes were parsed.
    EXPECT_EQ(raw, decoded);
    return true;
}

std::string simPage() { return testing::fixture("sim/task10.html"); }
// Fixtures are stored as UTF-8 and re-encoded so that the parser sees GB18030 bytes.
std::string fixturePage(const std::string& name) {
    return utf8ToGb18030(testing::fixture("collect/" + name));
}

// Inserts `what` before each occurrence of `marker`.
std::string before(std::string page, const std::string& marker, const std::string& what) {
    for (auto p = page.find(marker); p != std::string::npos; p = page.find(marker, p))
        p = page.insert(p, what).find(marker, p + what.size()) == std::string::npos
                ? std::string::npos
                : p + what.size() + marker.size();
    return page;
}

struct PageCase {
    const char* what;
    std::string bytes;
};

// Makes gtest show a case by its description instead of dumping its bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class FundsFromBytes : public ::testing::TestWithParam<PageCase> {};

TEST_P(FundsFromBytes, GiveWhatTheDecodedPageGives) {
    ASSERT_TRUE(sameAsDecoded(GetParam().bytes)) << "not parsed from its bytes";
}

// The last three pages test the edges of the table body. One has no closing tag, one closes the
// body at once, and one has rows that contain only stray bytes.
INSTANTIATE_TEST_SUITE_P(
    Pages, FundsFromBytes,
    ::testing::Values(
        PageCase{"the simulator's page", simPage()},
        PageCase{"the hand-written page", fixturePage("task10.html")},
        PageCase{"an empty table body", fixturePage("task10_empty_body.html")},
        PageCase{"a blank table body", fixturePage("task10_whitespace_body.html")},
        PageCase{"a lead byte before each row end", before(simPage(), "</tr>", "\x81")},
        PageCase{"a lead and a digit before each row end", before(simPage(), "</tr>", "\x81\x30")},
        PageCase{"half a four-byte code before each row end",
                 before(simPage(), "</tr>", "\x81\x30\x81")},
        PageCase{"a lead byte before each cell", before(simPage(), "<td", "\xfe")},
        PageCase{"a lead byte before each title", before(simPage(), "title=\"", "\xb0")},
        PageCase{"a four-byte code before each cell", before(simPage(), "<td", "\x81\x30\x81\x30")},
        PageCase{"a two-byte code eating a quote's neighbour", before(simPage(), "\">", "\xb0")},
        PageCase{"no end of the table body", simPage().substr(0, simPage().find("</tbody>"))},
        PageCase{"the table body closed at once", "<tbody id=\"ec_table_body\" ></tbody>"},
        PageCase{"rows without cells",
                 "<tbody id=\"ec_table_body\" ><tr>\xb0\xa1</tr><tr>"
                 "\x81</tr>x\xff</tbody>"}),
    testing::NameByWhat{});

// Broken and foreign bytes at random places of the simulator's page.
TEST(FundsFromBytes, RandomlyBrokenPagesGiveWhatTheirDecodedPagesGive) {
    const std::string page = simPage();
    const std::string pieces[] = {"\x81",     "\xfe", "\x30", "\x81\x30", "\x81\x30\x81",
                                  "\xb0\xa1", "\x80", "\xff", "<",        "\"",
                                  ">",        "\t",   "\r\n"};
    // The fixed seed gives the same 150 pages on every run. Of each page's 40 edits, about a third
    // delete 1 to 3 bytes and the rest insert one of the pieces.
    std::mt19937 random(11);
    int parsed = 0;
    for (int round = 0; round < 150; ++round) {
        std::string bytes = page;
        for (int k = 0; k < 40; ++k) {
            const auto at = random() % bytes.size();
            if (random() % 3 == 0)
                bytes.erase(at, 1 + random() % 3);
            else
                bytes.insert(at, pieces[random() % std::size(pieces)]);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        if (sameAsDecoded(bytes)) ++parsed;
    }
    // At least 100 of the 150 broken pages must still take the byte path. The others may be
    // declined.
    EXPECT_GT(parsed, 100);
}

// Without its table body the page is decoded first: a login page is told by its text.
TEST(FundsFromBytes, PagesWithoutTheTableBodyAreDecodedFirst) {
    // Pages without the table body are declined by the byte path. Calling the byte parser on such
    // a page throws logic_error instead of returning a result.
    EXPECT_FALSE(parsesGb18030(kFunds, utf8ToGb18030(testing::fixture("collect/login.html"))));
    EXPECT_FALSE(parsesGb18030(20, testing::fixture("sim/task20.html")));
    EXPECT_THROW(parseGb18030Answer(20, testing::fixture("sim/task20.html"), context()),
                 std::logic_error);
}

}  // namespace
}  // namespace vantrell
