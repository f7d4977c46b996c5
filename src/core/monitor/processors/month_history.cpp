#include "core/monitor/processors/month_history.h"

#include "core/base/text_ops.h"
#include "core/monitor/cell_text.h"

namespace vantrell {
namespace {

constexpr std::string_view kR = "<td style=\"text-align:right;\"  width=\"5%\"   >";

}  // namespace

void processMonthHistory(MonitorEnv& env, const MonthlyFundsResult& report) {
    const std::vector<std::string>& pieces = report.rowPieces;
    if (pieces.empty()) return;
    double pnl = 0;
    double fees = 0;
    // Every piece but the last is a row: its first right-aligned 5% cell is the customer's P&L,
    // the second the fee.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        std::string_view s = pieces[i];
        advancePast(s, kR, 20);
        pnl += toNumber(cellText(s));
        advancePast(s, kR, 20);
        fees += toNumber(cellText(s));
    }
    env.model.setMonthHistory(fees, 0 - pnl);
}

}  // namespace vantrell
