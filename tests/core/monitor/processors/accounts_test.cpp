/*
 * Tests processAccounts, which fills the accounts list from row pieces of an HTML table and keeps
 * three counts: the total, the accounts activated today and those activated this month. A fixed
 * clock decides what today and this month are, so it is installed before each test and removed
 * after. run hands over the pieces plus a closing remainder. The list is sorted by funds, largest
 * first, and rows are told apart by the record key in sub-item 4.
 */
#include "core/monitor/processors/accounts.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "support/processor_rig.h"

namespace vantrell {
namespace {

constexpr const char* kList = "ListView_kehuweihu";

// One row piece of the accounts table as the parser hands it over (tabs already removed).
std::string accountPiece(const std::string& key, const std::string& name,
                         const std::string& activated, const std::string& funds) {
    // Seven cells; the parser keeps the name, the third cell, the date part of the sixth and the
    // funds text, then the record key.
    return "\r\n<tr class=\"odd\" recordKey=\"" + key + "\" onclick=\"selectRow(this)\">" +
           "<td style=\"text-align:center;\"  width=\"3%\"   >1</td>" +
           "<td style=\"text-align:left;overflow:hidden;text-overflow:ellipsis\"  width=\"4%\"  "
           "title=\"" +
           name + "\">" + name + "</td>" +
           "<td style=\"text-align:left;overflow:hidden;text-overflow:ellipsis\"  width=\"5%\"  "
           "title=\"一部\">一部</td>" +
           "<td style=\"text-align:left;\"  width=\"5%\"   >13800000000</td>" +
           "<td style=\"text-align:left;\"  width=\"5%\"   >正常</td>" +
           "<td style=\"text-align:left;\"  width=\"5%\"   >\r\n" + activated + "</td>" +
           "<td style=\"text-align:right;\"  width=\"5%\"   >\r\n" + funds + "\r\n</td>";
}

class Accounts : public ::testing::Test {
  protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // Resetting to nullptr keeps the fixed clock from reaching other tests.
    void TearDown() override { Clock::setInstance(nullptr); }

    // The row pieces of a table body: the rows, then the remainder before "</tbody>".
    void run(std::vector<std::string> rows) {
        // The piece after the last row; run({}) therefore still sends one piece, unlike an empty
        // AccountsResult.
        rows.push_back("\r\n");
        processAccounts(e.env, {rows});
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> r;
        for (const auto& row : e.model.list(kList).rows) r.push_back(row.subItems.at(4));
        return r;
    }
    std::vector<std::string> counts() const {
        return {e.model.text(Figure::AccountsTotal), e.model.text(Figure::AccountsToday),
                e.model.text(Figure::AccountsThisMonth)};
    }

    FixedClock clock{LocalDateTime{2024, 5, 17, 10, 0, 0}};
    testing::ProcessorRig e;
    const std::string a = accountPiece("KA", "张三", "2024-05-17 09:30:00", "100");
    const std::string b = accountPiece("KB", "李四", "2024-05-02 14:00:00", "1,234.50");
    const std::string c = accountPiece("KC", "王五", "2024-04-30 23:59:59", "999");
    const std::string d = accountPiece("KD", "赵六", "2024-05-17 08:00:00", "5000");
};

TEST_F(Accounts, RowPieceGivesTheFiveValues) {
    // Only the date of the activation time is kept, and the funds stay text, comma included.
    EXPECT_EQ(parseAccountRow(b),
              (std::vector<std::string>{"李四", "一部", "2024-05-02", "1,234.50", "KB"}));
}

TEST_F(Accounts, FirstFillCountsTodayAndThisMonthAndSortsByFunds) {
    run({a, b, c});
    EXPECT_EQ(keys(), (std::vector<std::string>{"KB", "KC", "KA"}));  // 1234.5, 999, 100
    EXPECT_EQ(e.model.list(kList).rows[0].caption, "1");
    EXPECT_EQ(e.model.list(kList).rows[2].caption, "3");
    // a is activated today, b earlier this month and c the month before: 3 in total, 1 today and 2
    // this month.
    EXPECT_EQ(counts(), (std::vector<std::string>{"3人", "1人", "2人"}));
}

TEST_F(Accounts, LaterAnswersCountOnlyNewAccounts) {
    run({a, b, c});
    run({a, b, c, d});
    EXPECT_EQ(counts(), (std::vector<std::string>{"4人", "2人", "3人"}));
    EXPECT_EQ(e.model.list(kList).rows[0].subItems,
              (std::vector<std::string>{"赵六", "一部", "2024-05-17", "5000", "KD"}));
    run({a, b, c, d});
    // Keys already in the list are not counted again.
    EXPECT_EQ(counts(), (std::vector<std::string>{"4人", "2人", "3人"}));
    // A missing account keeps its row; the total follows the answer.
    run({accountPiece("KA", "张三", "2024-05-17 09:30:00", "9,000")});
    // KA moves to the top with 9,000; the total becomes 1, the size of the answer, while today and
    // this month keep 2 and 3.
    EXPECT_EQ(keys(), (std::vector<std::string>{"KA", "KD", "KB", "KC"}));
    EXPECT_EQ(counts(), (std::vector<std::string>{"1人", "2人", "3人"}));
}

TEST_F(Accounts, AnswerWithoutRowPiecesLeavesListAndCounts) {
    run({a});
    processAccounts(e.env, AccountsResult{});
    EXPECT_EQ(keys(), (std::vector<std::string>{"KA"}));
    EXPECT_EQ(counts(), (std::vector<std::string>{"1人", "1人", "1人"}));
}

TEST_F(Accounts, EmptyTableOnEmptyListShowsZeros) {
    run({});
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(counts(), (std::vector<std::string>{"0人", "0人", "0人"}));
}

TEST_F(Accounts, CountCaptionThatIsNoIntegerStopsThePoll) {
    run({a});
    // The today count is carried in its figure's text; adding KD, activated today, reads '--' back
    // and throws.
    e.model.setText(Figure::AccountsToday, "--");
    EXPECT_THROW(run({a, d}), std::invalid_argument);
}

}  // namespace
}  // namespace vantrell
