/*
 * Tests processMonthHistory, which sums the profit and fee cells of an HTML report's rows into the
 * model's month history and its two hidden labels. reportRow builds rows with the report's own
 * whitespace. A cell that is no number leaves both the history and the labels unset.
 */
#include "core/monitor/processors/month_history.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/processor_rig.h"

namespace vantrell {
namespace {

// One report row: a name cell, then the profit and fee cells, each right-aligned, with line breaks
// and tabs kept around the profit inside its cell.
std::string reportRow(const std::string& pnl, const std::string& fee) {
    const std::string r = "<td style=\"text-align:right;\"  width=\"5%\"   >";
    return "\r\n\t<tr>\t<td style=\"text-align:left;\"  width=\"5%\"   >张三</td>" + r + "\r\n\t" +
           pnl + "\t</td>" + r + fee + "</td>\r\n\t";
}

TEST(MonthHistory, SumsPnlAsTheMembersSideAndFees) {
    testing::ProcessorRig e;
    processMonthHistory(e.env, {{reportRow("100", "5"), reportRow("-300", "7"), "\r\n"}});
    // The customers' profits 100 and -300 sum to -200, which is stored from the member's side as
    // 200; the fees sum to 5 + 7 = 12.
    EXPECT_EQ(e.model.monthHistory().profit, 200.0);
    EXPECT_EQ(e.model.monthHistory().fees, 12.0);
    EXPECT_EQ(e.model.text(Figure::MonthHistoryProfit), "200");
    EXPECT_EQ(e.model.text(Figure::MonthHistoryFees), "12");
}

TEST(MonthHistory, TableWithoutRowsGivesZeros) {
    testing::ProcessorRig e;
    processMonthHistory(e.env, {{"\r\n"}});
    EXPECT_EQ(e.model.text(Figure::MonthHistoryProfit), "0");
    EXPECT_EQ(e.model.text(Figure::MonthHistoryFees), "0");
}

// The month goes on from the history as the hidden labels show it, 15 significant digits.
TEST(MonthHistory, KeepsTheNumbersAsTheLabelsShowThem) {
    testing::ProcessorRig e;
    // 0.1 + 0.2 is not exactly 0.3 as a double. Written with 15 significant digits it shows 0.3,
    // and the stored value then equals 0.3 exactly; the profit likewise loses its last digits.
    e.model.setMonthHistory(0.1 + 0.2, -1234567.123456789);
    EXPECT_EQ(e.model.text(Figure::MonthHistoryFees), "0.3");
    EXPECT_EQ(e.model.text(Figure::MonthHistoryProfit), "-1234567.12345679");
    EXPECT_EQ(e.model.monthHistory().fees, 0.3);
    EXPECT_EQ(e.model.monthHistory().profit, -1234567.12345679);
}

TEST(MonthHistory, CellThatIsNoNumberKeepsBothCaptions) {
    testing::ProcessorRig e;
    // The second row's "x" throws after the first row was read. Even so, neither history value is
    // set and both labels stay "--", so none of the partial sum is kept.
    EXPECT_THROW(processMonthHistory(e.env, {{reportRow("100", "5"), reportRow("x", "7"), ""}}),
                 std::invalid_argument);
    EXPECT_FALSE(e.model.monthHistory().profit);
    EXPECT_FALSE(e.model.monthHistory().fees);
    EXPECT_EQ(e.model.text(Figure::MonthHistoryProfit), "--");
    EXPECT_EQ(e.model.text(Figure::MonthHistoryFees), "--");
}

}  // namespace
}  // namespace vantrell
