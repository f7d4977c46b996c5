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

namespace vantrell {
namespace {

std::string simFile(const std::string& name) { return testing::fixture("sim/" + name); }

// A page decoded as the worker decodes it: GB18030 for the HTML tasks, UTF-8 for JSON.
std::string simPage(int index) {
    const bool html = index >= 10;
    const std::string name = "task" + std::to_string(index) + (html ? ".html" : ".json");
    return decodeAnswer(simFile(name), html ? AnswerEncoding::Gb18030 : AnswerEncoding::Utf8);
}

class SimPages : public ::testing::Test {
  protected:
    void SetUp() override { state = nlohmann::json::parse(simFile("state.json")); }
    nlohmann::json state;
};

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
        auto a = parseAnswer(c.index, simPage(c.index), {});
        ASSERT_TRUE(a) << c.index;
        EXPECT_EQ(a->record->jsonarr->size(), c.size) << c.index;
    }
    auto exposure = parseAnswer(5, simPage(5), {});
    ASSERT_TRUE(exposure);
    const auto& e = state["exposure"];
    EXPECT_EQ(exposure->record->arrdata,
              (std::vector<std::string>{formatGeneral(e["lastbalance"].get<double>()),
                                        formatGeneral(e["balance"].get<double>()),
                                        e["riskrate"].get<std::string>()}));
}

TEST_F(SimPages, CustomerFundsTotals) {
    // The on-line customers are those of the simulator's task-0 page.
    auto online = std::make_shared<std::unordered_set<std::string>>();
    const nlohmann::json onlinePage = nlohmann::json::parse(simPage(0));
    for (const auto& row : onlinePage.at("data"))
        online->insert(row.at("traderid").get<std::string>());
    const double threshold = state["funds"]["largeFundsThreshold"].get<double>();
    auto a = parseAnswer(10, simPage(10), {online, formatGeneral(threshold / 10000)});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->record->listdata.size(), state["funds"]["rows"].get<std::size_t>());
    EXPECT_EQ(a->record->listDouble, state["funds"]["totals"].get<std::vector<double>>());
    for (const auto& row : a->record->listdata) {
        EXPECT_FALSE(row[0].empty());
        EXPECT_FALSE(row[12].empty());
        EXPECT_EQ(toNumber(row[3]), toNumber(row[4]) + toNumber(row[5]));
    }
}

TEST_F(SimPages, QuoteTexts) {
    auto a = parseAnswer(22, simPage(22), {});
    ASSERT_TRUE(a);
    const auto& q = state["quote"];
    EXPECT_EQ(a->record->arrdata,
              (std::vector<std::string>{q["buy"], q["sell"], q["high"], q["low"], q["time"]}));
}

TEST_F(SimPages, TransfersRecordsAndSummary) {
    auto a = parseAnswer(23, simPage(23), {});
    ASSERT_TRUE(a);
    const PollRecord& r = *a->record;
    const auto& t = state["transfers"];
    EXPECT_EQ(r.listdata.size(), t["page"].get<std::size_t>());
    EXPECT_EQ(std::count_if(r.listdata.begin(), r.listdata.end(),
                            [](const auto& row) { return row[4] == "失败"; }),
              t["failed"].get<long>());
    for (const auto& row : r.listdata) EXPECT_FALSE(row[5].empty());
    ASSERT_GE(r.datainfo.size(), 7u);
    const auto cell = [&](std::size_t i) {
        std::string v(getSubstr(r.datainfo[i], ">", "</td>"));
        for (auto p = v.find("&nbsp;"); p != std::string::npos; p = v.find("&nbsp;")) v.erase(p, 6);
        return v;
    };
    EXPECT_EQ(cell(4), t["deposits"]);
    EXPECT_EQ(cell(5), t["withdrawals"]);
    EXPECT_EQ(cell(6), t["difference"]);
}

TEST_F(SimPages, RowPieces) {
    auto accounts = parseAnswer(20, simPage(20), {});
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->record->arrdata.size(), state["accounts"]["total"].get<std::size_t>() + 1);
    for (const auto& piece : accounts->record->arrdata)
        EXPECT_EQ(piece.find('\t'), std::string::npos);

    auto report = parseAnswer(30, simPage(30), {});
    ASSERT_TRUE(report);
    EXPECT_EQ(report->record->arrdata.size(), state["report"]["rows"].get<std::size_t>() + 1);
}

}  // namespace
}  // namespace vantrell
