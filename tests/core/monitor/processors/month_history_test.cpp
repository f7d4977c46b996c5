#include "core/monitor/processors/month_history.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/processor_rig.h"

namespace vantrell {
namespace {

std::string reportRow(const std::string& pnl, const std::string& fee) {
    const std::string r = "<td style=\"text-align:right;\"  width=\"5%\"   >";
    return "\r\n\t<tr>\t<td style=\"text-align:left;\"  width=\"5%\"   >张三</td>" + r + "\r\n\t" +
           pnl + "\t</td>" + r + fee + "</td>\r\n\t";
}

TEST(MonthHistory, SumsPnlAsTheMembersSideAndFees) {
    testing::ProcessorRig e;
    processMonthHistory(e.env, {{reportRow("100", "5"), reportRow("-300", "7"), "\r\n"}});
    EXPECT_EQ(e.model.text("L_benyuelishizongyingkui"), "200");
    EXPECT_EQ(e.model.text("L_benyuelishishouxufei"), "12");
}

TEST(MonthHistory, TableWithoutRowsGivesZeros) {
    testing::ProcessorRig e;
    processMonthHistory(e.env, {{"\r\n"}});
    EXPECT_EQ(e.model.text("L_benyuelishizongyingkui"), "0");
    EXPECT_EQ(e.model.text("L_benyuelishishouxufei"), "0");
}

TEST(MonthHistory, CellThatIsNoNumberKeepsBothCaptions) {
    testing::ProcessorRig e;
    EXPECT_THROW(processMonthHistory(e.env, {{reportRow("100", "5"), reportRow("x", "7"), ""}}),
                 std::invalid_argument);
    EXPECT_EQ(e.model.text("L_benyuelishizongyingkui"), "--");
    EXPECT_EQ(e.model.text("L_benyuelishishouxufei"), "--");
}

}  // namespace
}  // namespace vantrell
