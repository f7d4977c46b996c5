/*
 * Checks parseAnswer, which turns a server answer for a numbered task into an optional TaskResult
 * variant. Tasks 0, 1, 5 and 6 read JSON, task 10 reads the customer funds table into text rows
 * and 13 totals using a ParseContext of online customer numbers and a large-funds level, tasks 20
 * and 30 split a table into row pieces, 22 reads a quote and 23 reads transfer records. Broken
 * answers throw; some pages give no result or an empty one. Fixtures are read from the collect
 * folder.
 */
#include "core/collect/answer_parser.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/parsed_results.h"

namespace vantrell {
namespace {

std::string fixture(const std::string& name) { return testing::fixture("collect/" + name); }

// task10.html with every `from` replaced by `to`: one fault put into a good page.
std::string task10With(const std::string& from, const std::string& to) {
    std::string page = fixture("task10.html");
    std::size_t at = page.find(from);
    if (at == std::string::npos) throw std::logic_error("task10.html has no " + from);
    for (; at != std::string::npos; at = page.find(from, at + to.size()))
        page.replace(at, from.size(), to);
    return page;
}

// The marker in front of every amount cell of the funds page.
const std::string kAmountCell = "<td style=\"text-align:right; \"  width=\"6%\"   >";

// The online set is shared read-only, as in a real poll; the large-funds level stays text, "20" by
// default.
ParseContext context(std::unordered_set<std::string> online, std::string largeFundsLevel = "20") {
    return {std::make_shared<const std::unordered_set<std::string>>(std::move(online)),
            std::move(largeFundsLevel)};
}

using testing::arrayOf;
using testing::resultOf;

using Row = std::vector<std::string>;
using Totals = std::vector<double>;

// ---- JSON tasks ----

TEST(ParseAnswerJson, DataArrayOrEmptyArray) {
    struct Case {
        int index;
        const char* file;
        std::size_t size;
    };
    const Case cases[] = {
        {0, "task0.json", 2},       {0, "task0_empty.json", 0}, {1, "task1.json", 2},
        {1, "task1_empty.json", 0}, {6, "task6.json", 1},       {6, "task6_empty.json", 0},
    };
    for (const auto& c : cases) {
        const nlohmann::json arr = arrayOf(c.index, fixture(c.file));
        EXPECT_TRUE(arr.is_array()) << c.file;
        EXPECT_EQ(arr.size(), c.size) << c.file;
    }
}

// The array must stay valid after the result leaves the optional, moves into a vector and the
// vector reallocates; the reference is taken only after all of that.
TEST(ParseAnswerJson, ResultOwnsItsArrayThroughMoves) {
    for (const char* file : {"task0.json", "task0_empty.json"}) {
        std::optional<TaskResult> a = parseAnswer(0, fixture(file), {});
        ASSERT_TRUE(a) << file;
        TaskResult moved = std::move(*a);
        a.reset();
        std::vector<TaskResult> held;
        held.push_back(std::move(moved));
        held.resize(8);  // reallocates the vector
        const nlohmann::json& arr = std::get<OnlineResult>(held[0]).customers;
        ASSERT_TRUE(arr.is_array()) << file;
        if (!arr.empty()) {
            EXPECT_EQ(arr[1].at("traderid"), "1003");
        }
    }
}

TEST(ParseAnswerJson, ControlBytesInTextsBecomeBlanks) {
    // The literal is split after \x01 so that "03" is not read as more hex digits; the control
    // byte and the tab each become one blank.
    const std::string con =
        "{\"pageInfo\":{\"totalRecords\":1},\"data\":[{\"traderid\":\"10\x01"
        "03\",\"name\":\"张\t三\"}]}\r\n";
    const nlohmann::json arr = arrayOf(0, con);
    const auto& row = arr.at(0);
    EXPECT_EQ(row.at("traderid"), "10 03");
    EXPECT_EQ(row.at("name"), "张 三");
}

TEST(ParseAnswerJson, ErrorsThrow) {
    struct Case {
        int index;
        std::string con;
    };
    // Errors: markup or an empty answer instead of JSON, cut-off JSON, a login page, a positive
    // total with no data array, with an object, or with an empty array, and a task 1 answer that
    // is not an array.
    const Case cases[] = {
        {0, "<html>会话已过期</html>"},
        {1, ""},
        {5, "{\"pageInfo\":"},
        {6, fixture("login.html")},
        // a positive total without a usable "data" array
        {0, R"({"pageInfo":{"totalRecords":3}})"},
        {6, R"({"pageInfo":{"totalRecords":3},"data":{"a":1}})"},
        {5, R"({"pageInfo":{"totalRecords":1},"data":[]})"},
        // the position summary must be an array
        {1, R"({"error":"no session"})"},
    };
    for (const auto& c : cases) EXPECT_ANY_THROW(parseAnswer(c.index, c.con, {})) << c.con;
}

TEST(ParseAnswerJson, TotalRecordsRule) {
    struct Case {
        const char* con;
        std::size_t size;
    };
    // A total that is missing or not positive gives an empty array whatever data holds; a total
    // given as the text "2" is read as a number; a bare top-level array gives nothing.
    const Case cases[] = {
        {R"({"pageInfo":{"totalRecords":-1},"data":[{}]})", 0},
        {R"({"data":[{}]})", 0},
        {R"({"pageInfo":{"totalRecords":"2"},"data":[{},{}]})", 2},
        {R"({"pageInfo":{"totalRecords":1},"data":[{}]})", 1},
        {R"([1,2])", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(arrayOf(6, c.con).size(), c.size) << c.con;
}

TEST(ParseAnswerJson, ExposureTexts) {
    const auto texts = [](const ExposureResult& r) {
        return Row{r.lastBalance, r.balance, r.riskRate};
    };
    // The texts are last balance, balance and risk rate, with numbers kept as their JSON text,
    // "86000.5" and "12".
    EXPECT_EQ(texts(resultOf<ExposureResult>(5, fixture("task5.json"))),
              (Row{"1523000.50", "86000.5", "12"}));

    // A null or missing field gives "", and 0.125 is written as "0.125".
    const auto missing = resultOf<ExposureResult>(
        5, R"({"pageInfo":{"totalRecords":1},"data":[{"balance":null,"riskrate":0.125}]})");
    EXPECT_EQ(texts(missing), (Row{"", "", "0.125"}));

    // An empty exposure answer gives no result at all rather than an error.
    EXPECT_FALSE(parseAnswer(5, fixture("task5_empty.json"), {}));
}

// ---- task 10 ----

TEST(ParseAnswerFunds, RowsAndTotals) {
    // Customers 1001, 1003 and 1004 are on line; 1002 is not.
    const auto r = resultOf<CustomerFundsResult>(10, fixture("task10.html"),
                                                 context({"1001", "1003", "1004"}));
    ASSERT_EQ(r.rows.size(), 4u);
    // name, opening, in/out, current P&L, closed, holding, fee, margin, available, equity,
    // risk, organisation, customer number
    EXPECT_EQ(r.rows[0], (Row{"张三", "50000", "1234", "-75", "-120", "45", "12", "3000", "47000",
                              "50000", "5.20%", "总部", "1001"}));
    // Amounts are cut to their integer text, so a small negative amount keeps its sign as "-0".
    EXPECT_EQ(r.rows[1], (Row{"李四", "1000", "-0", "0", "0", "0", "0", "0", "1000", "1000",
                              "0.00%", "一部", "1002"}));
    EXPECT_EQ(r.rows[2][3], "250");
    EXPECT_EQ(r.rows[3][9], "250000");
    // 1002 holds exactly 1000 (not counted in [6]); 1003 holds exactly the threshold of
    // 200000 (not counted in [11]); 1004 is on line above it.
    EXPECT_EQ(r.totals,
              (Totals{1334, 13000, 488000, 2, 23, 0, 3, 501000, 500000, 180, -5, 1, 250000}));
    // Total [5] must be +0, although a row can read "-0".
    EXPECT_FALSE(std::signbit(r.totals[5]));
}

TEST(ParseAnswerFunds, OnlineSnapshotAndThreshold) {
    struct Case {
        const char* name;
        std::shared_ptr<const std::unordered_set<std::string>> online;
        std::string largeFundsLevel;
        double total8, total11, total12;
    };
    const auto set = [](std::unordered_set<std::string> s) {
        return std::make_shared<const std::unordered_set<std::string>>(std::move(s));
    };
    // Totals [8], [11] and [12] depend on who is on line: equity on line, the count on line above
    // the level and their equity. The level is in units of 10000: " 4.5 " is trimmed and gives
    // 45000, over which 1001 (50000) and 1003 (200000) count, 2 and 250000; "19.99999" gives
    // 199999.9, just below 1003's 200000. No snapshot counts as nobody, and a name or a padded
    // number matches no one.
    const Case cases[] = {
        {"nobody on line", set({}), "20", 0, 0, 0},
        {"no snapshot yet", nullptr, "20", 0, 0, 0},
        {"name is not a customer number", set({"张三", "1001 "}), "20", 0, 0, 0},
        {"lower threshold", set({"1001", "1002", "1003"}), " 4.5 ", 251000, 2, 250000},
        {"threshold with decimals", set({"1003"}), "19.99999", 200000, 1, 200000},
    };
    for (const auto& c : cases) {
        const Totals t = resultOf<CustomerFundsResult>(10, fixture("task10.html"),
                                                       ParseContext{c.online, c.largeFundsLevel})
                             .totals;
        EXPECT_EQ(t[8], c.total8) << c.name;
        EXPECT_EQ(t[11], c.total11) << c.name;
        EXPECT_EQ(t[12], c.total12) << c.name;
        // Total [7] is all equity, 50000 + 1000 + 200000 + 250000, whoever is on line.
        EXPECT_EQ(t[7], 501000) << c.name;
    }
}

// The login page has no table body, white space alone is a body of no rows, and a body closing
// right after </tr> must still give four rows.
TEST(ParseAnswerFunds, PageShapes) {
    // A page without the table body hands over an empty result: no rows and no totals.
    const auto login = resultOf<CustomerFundsResult>(10, fixture("login.html"), context({}));
    EXPECT_TRUE(login.rows.empty());
    EXPECT_TRUE(login.totals.empty());

    // White space only: zero rows and 13 zero totals.
    const auto blank = resultOf<CustomerFundsResult>(10, fixture("task10_whitespace_body.html"),
                                                     context({"1001"}));
    EXPECT_TRUE(blank.rows.empty());
    EXPECT_EQ(blank.totals, Totals(13, 0.0));

    // A body ending directly with </tr> keeps its last row.
    const auto tight = resultOf<CustomerFundsResult>(
        10, task10With("</tr>\r\n\t\t</tbody>", "</tr></tbody>"), context({}));
    ASSERT_EQ(tight.rows.size(), 4u);
    EXPECT_EQ(tight.rows[3][12], "1004");
    EXPECT_EQ(tight.totals[7], 501000);
}

TEST(ParseAnswerFunds, ErrorsEndThePoll) {
    struct Case {
        const char* name;
        std::string page;
        std::string largeFundsLevel;
    };
    // An empty body throws where a blank one does not; a cell must be a number and carry the exact
    // marker; a bad or empty level throws even when the page has no rows.
    const Case cases[] = {
        {"empty table body", fixture("task10_empty_body.html"), "20"},
        {"cell that is not a number", task10With(">-0.50<", ">abc<"), "20"},
        {"empty amount cell", task10With(">-0.50<", "><"), "20"},
        {"cells without their marker",
         task10With(kAmountCell, "<td style=\"text-align:right;\" width=\"6%\">"), "20"},
        {"large-funds setting not a number", fixture("task10.html"), "二十"},
        {"empty large-funds setting", fixture("task10_whitespace_body.html"), ""},
    };
    for (const auto& c : cases)
        EXPECT_ANY_THROW(parseAnswer(10, c.page, context({"1001"}, c.largeFundsLevel))) << c.name;
}

// ---- tasks 20 and 30 ----

TEST(ParseAnswerRowPieces, LastPieceIsAlwaysTheRemainder) {
    struct Case {
        int index;
        const char* file;
        std::size_t pieces;
        bool tabsKept;
    };
    // Pieces are split at each "<tr class="; task 20 removes tabs from them, task 30 keeps them.
    const Case cases[] = {
        {20, "task20.html", 3, false},
        {20, "task20_ends_with_tr.html", 3, false},
        {30, "task30.html", 3, true},
    };
    for (const auto& c : cases) {
        const auto pieces = c.index == 20
                                ? resultOf<AccountsResult>(c.index, fixture(c.file)).rowPieces
                                : resultOf<MonthlyFundsResult>(c.index, fixture(c.file)).rowPieces;
        ASSERT_EQ(pieces.size(), c.pieces) << c.file;
        // The last piece is the text after the last row and holds no "<tr".
        EXPECT_EQ(pieces.back().find("<tr"), std::string::npos) << c.file;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            EXPECT_NE(pieces[i].find("<tr class="), std::string::npos) << c.file;
            EXPECT_EQ(pieces[i].find('\t') != std::string::npos, c.tabsKept) << c.file;
        }
    }
    // The row before the final </tr> is kept in the second piece, customer 2002.
    EXPECT_NE(
        resultOf<AccountsResult>(20, fixture("task20_ends_with_tr.html")).rowPieces[1].find("2002"),
        std::string::npos);
}

TEST(ParseAnswerRowPieces, WithoutTableBody) {
    // Without a table body task 20 gives empty pieces, but task 30 gives no result.
    EXPECT_TRUE(resultOf<AccountsResult>(20, fixture("login.html")).rowPieces.empty());
    EXPECT_FALSE(parseAnswer(30, fixture("login.html"), {}));
}

// ---- task 22 ----

TEST(ParseAnswerQuote, FiveTrimmedTexts) {
    // Buy and sell price, high, low and time, each trimmed of the blanks around it.
    const auto a = resultOf<QuoteResult>(22, fixture("task22.html"));
    EXPECT_EQ((Row{a.buyPrice, a.sellPrice, a.high, a.low, a.time}),
              (Row{"5123.00", "5125.00", "5180.00", "5090.00", "2024-03-15 13:45:29"}));
    // Markers missing: texts come from wherever the position lands, without an error.
    EXPECT_NO_THROW(resultOf<QuoteResult>(22, fixture("login.html")));
}

// ---- task 23 ----

TEST(ParseAnswerMoneyInfo, RecordsAndSummary) {
    // Each record has six cells; the summary cells are the raw text after each cell start, so
    // "&nbsp;" and the closing line end stay in them.
    const auto r = resultOf<TransfersResult>(23, fixture("task23.html"));
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0],
              (Row{"2024-03-15 09:30:01", "张三", "入金", "5,000.00", "成功", "R001"}));
    EXPECT_EQ(r.records[1],
              (Row{"2024-03-15 11:02:45", "王五", "出金", "1,200.00", "失败", "R002"}));
    ASSERT_EQ(r.summaryCells.size(), 7u);
    EXPECT_EQ(r.summaryCells[4], " align=\"right\">&nbsp;5,000.00</td>");
    EXPECT_EQ(r.summaryCells[5], " align=\"right\">1,200.00</td>");
    EXPECT_EQ(r.summaryCells[6], " align=\"right\">3,800.00</td>\r\n");

    // A page without records still has its seven summary cells; the login page has neither.
    const auto none = resultOf<TransfersResult>(23, fixture("task23_no_records.html"));
    EXPECT_TRUE(none.records.empty());
    EXPECT_EQ(none.summaryCells.size(), 7u);

    const auto login = resultOf<TransfersResult>(23, fixture("login.html"));
    EXPECT_TRUE(login.records.empty());
    EXPECT_TRUE(login.summaryCells.empty());
}

// An unknown task number gives a result holding std::monostate, not an empty optional.
TEST(ParseAnswer, UnknownTaskGivesAnEmptyResult) {
    auto a = parseAnswer(7, "anything", {});
    ASSERT_TRUE(a);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*a));
}

}  // namespace
}  // namespace vantrell
