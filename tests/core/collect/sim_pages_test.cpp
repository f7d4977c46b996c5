// The parsers on the pages that backoffice-sim serves, checked against the figures the
// simulator records for the same pages (state.json).

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/base/text_codec.h"
#include "core/base/text_ops.h"
#include "core/collect/answer_parser.h"
#include "support/files.h"
#include "support/parsed_results.h"

namespace vantrell {
namespace {

using testing::arrayOf;
using testing::resultOf;

// Reads a file of the sim fixture folder as raw bytes.
std::string simFile(const std::string& name) { return testing::fixture("sim/" + name); }

// A page decoded as the worker decodes it: GB18030 for the HTML tasks, UTF-8 for JSON.
std::string simPage(int index) {
    // Indices from 10 up are HTML pages read as GB18030, and those below are JSON read as UTF-8.
    // This matches the encodings in the worker schedule.
    const bool html = index >= 10;
    const std::string name = "task" + std::to_string(index) + (html ? ".html" : ".json");
    return decodeAnswer(simFile(name), html ? AnswerEncoding::Gb18030 : AnswerEncoding::Utf8);
}

class SimPages : public ::testing::Test {
  protected:
    // The recorded figures are parsed fresh for each test, so no test can alter another's copy.
    void SetUp() override { state = nlohmann::json::parse(simFile("state.json")); }
    nlohmann::json state;
};

// Each JSON list must parse into as many rows as the simulator recorded. The exposure figures are
// compared as text, with the recorded numbers put through formatGeneral the way the parser formats
// them.
TEST_F(SimPages, JsonTasks) {
    struct Case {
        int index;
        std::size_t size;
    };
    const Case cases[] = {
        {0, state["online"]["total"].get<std::size_t>()},
        {1, state["summary"].size()},
        {6, state["positions"]["total"].get<std::size_t>()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arrayOf(c.index, simPage(c.index)).size(), c.size) << c.index;
    }
    const auto exposure = resultOf<ExposureResult>(5, simPage(5));
    const auto& e = state["exposure"];
    EXPECT_EQ((std::vector<std::string>{exposure.lastBalance, exposure.balance, exposure.riskRate}),
              (std::vector<std::string>{formatGeneral(e["lastbalance"].get<double>()),
                                        formatGeneral(e["balance"].get<double>()),
                                        e["riskrate"].get<std::string>()}));
}

TEST_F(SimPages, CustomerFundsTotals) {
    // The on-line customers are those of the simulator's task-0 page.
    auto online = std::make_shared<std::unordered_set<std::string>>();
    // The on-line set is built from the traderid of each row in the task-0 page, so both pages
    // come from one simulator state.
    const nlohmann::json onlinePage = nlohmann::json::parse(simPage(0));
    for (const auto& row : onlinePage.at("data"))
        online->insert(row.at("traderid").get<std::string>());
    const double threshold = state["funds"]["largeFundsThreshold"].get<double>();
    // The parser takes the on-line set and a threshold as text. The recorded threshold is passed
    // divided by 10000 and formatted with formatGeneral.
    const auto a =
        resultOf<CustomerFundsResult>(10, simPage(10), {online, formatGeneral(threshold / 10000)});
    EXPECT_EQ(a.rows.size(), state["funds"]["rows"].get<std::size_t>());
    EXPECT_EQ(a.totals, state["funds"]["totals"].get<std::vector<double>>());
    for (const auto& row : a.rows) {
        EXPECT_FALSE(row[0].empty());
        EXPECT_FALSE(row[12].empty());
        // In every row, column 3 must equal the sum of columns 4 and 5 once each is read as a
        // number.
        EXPECT_EQ(toNumber(row[3]), toNumber(row[4]) + toNumber(row[5]));
    }
}

TEST_F(SimPages, QuoteTexts) {
    const auto a = resultOf<QuoteResult>(22, simPage(22));
    const auto& q = state["quote"];
    EXPECT_EQ((std::vector<std::string>{a.buyPrice, a.sellPrice, a.high, a.low, a.time}),
              (std::vector<std::string>{q["buy"], q["sell"], q["high"], q["low"], q["time"]}));
}

TEST_F(SimPages, TransfersRecordsAndSummary) {
    const auto r = resultOf<TransfersResult>(23, simPage(23));
    const auto& t = state["transfers"];
    EXPECT_EQ(r.records.size(), t["page"].get<std::size_t>());
    // The failed count is the number of records whose column 4 holds the recorded failure word.
    EXPECT_EQ(std::count_if(r.records.begin(), r.records.end(),
                            [](const auto& row) { return row[4] == "失败"; }),
              t["failed"].get<long>());
    for (const auto& row : r.records) EXPECT_FALSE(row[5].empty());
    ASSERT_GE(r.summaryCells.size(), 7u);
    // A summary cell's text runs from its first > to </td>, with every &nbsp; removed. 6 is the
    // length of "&nbsp;". Cells 4 to 6 are checked against the recorded deposits, withdrawals and
    // difference.
    const auto cell = [&](std::size_t i) {
        std::string v(getSubstr(r.summaryCells[i], ">", "</td>"));
        for (auto p = v.find("&nbsp;"); p != std::string::npos; p = v.find("&nbsp;")) v.erase(p, 6);
        return v;
    };
    EXPECT_EQ(cell(4), t["deposits"]);
    EXPECT_EQ(cell(5), t["withdrawals"]);
    EXPECT_EQ(cell(6), t["difference"]);
}

TEST_F(SimPages, RowPieces) {
    const auto accounts = resultOf<AccountsResult>(20, simPage(20)).rowPieces;
    // Both reports give one more piece than they have rows, and no account piece may still contain
    // a tab.
    EXPECT_EQ(accounts.size(), state["accounts"]["total"].get<std::size_t>() + 1);
    for (const auto& piece : accounts) EXPECT_EQ(piece.find('\t'), std::string::npos);

    const auto report = resultOf<MonthlyFundsResult>(30, simPage(30)).rowPieces;
    EXPECT_EQ(report.size(), state["report"]["rows"].get<std::size_t>() + 1);
}

}  // namespace
}  // namespace vantrell
