/*
 * Holds the one table of the monitoring page's 43 figures, each row giving the label's object
 * name, initial text, colour, font size and boldness. A compile-time check ties the table to the
 * Figure enum so that row i describes the figure whose value is i. figureInfo relies on that to
 * find a figure by plain indexing, and figureTable hands out the whole table in enum order. The
 * table is constexpr static data, so references and spans into it stay valid for the whole run.
 */
#include "core/monitor/figures.h"

#include <cstddef>
#include <iterator>

namespace vantrell {
namespace {

// clang-format off
constexpr FigureInfo kFigures[] = {
    {Figure::Price, "xianjia", "0", colors::red, 20, true},
    {Figure::Bid, "maijia1", "0", colors::black, 8, false},
    {Figure::Ask, "maijia2", "0", colors::black, 8, false},
    {Figure::High, "zuigao", "0", colors::black, 8, false},
    {Figure::Low, "zuidi", "0", colors::black, 8, false},
    {Figure::QuoteTime, "shijian", "0", colors::black, 8, false},
    {Figure::TotalProfit, "zongyingkui", "--", colors::red, 20, true},
    {Figure::OpeningEquity, "qichuquanyi", "--", colors::black, 8, false},
    {Figure::RiskMargin, "fengxianlv", "--", colors::red, 8, true},
    {Figure::RiskRate, "fengxianbaozhengjin", "--", colors::black, 8, false},
    {Figure::ClosedProfit, "pingcangyingkui", "--", colors::black, 8, false},
    {Figure::FloatingProfit, "chicangyingkui", "--", colors::magenta, 8, false},
    {Figure::PointValue, "meidianjiazhi", "--", colors::red, 8, false},
    {Figure::ZeroLevel, "guilingdianwei", "--", colors::black, 8, false},
    {Figure::TodayIncome, "Label_jinrizongshouru", "--", colors::black, 8, false},
    {Figure::Online, "zaixianrenshu", "--", colors::black, 8, false},
    {Figure::Traders, "Label_zuodanrenshu", "--", colors::black, 8, false},
    {Figure::AccountsTotal, "zongkaihushu", "--", colors::black, 8, false},
    {Figure::AccountsThisMonth, "yuekaihu", "--", colors::black, 8, false},
    {Figure::AccountsToday, "jinkaihushu", "--", colors::black, 8, false},
    {Figure::FundedAccounts, "youzijin", "--", colors::black, 8, false},
    {Figure::CustomerFunds, "Label_kehuzongzijin", "--", colors::red, 8, false},
    {Figure::TodayNetDeposit, "Label_jinrijingrujin", "--", colors::black, 8, false},
    {Figure::TodayUsedFunds, "Label_jinriyiyongjin", "--", colors::black, 8, false},
    {Figure::TodayFreeFunds, "Label_jinrikeyongjin", "--", colors::black, 8, false},
    {Figure::OnlineFunds, "Label_zaixianzijin", "--", colors::black, 8, false},
    {Figure::OnlinePositionShare, "Label_zaixianchicangzhanbi", "--", colors::black, 8, false},
    {Figure::MonthFees, "Label_benyueshouxufei", "--", colors::black, 8, false},
    {Figure::MonthPerformance, "Label_benyueyeji", "--", colors::black, 8, false},
    {Figure::TodayFees, "Label_jinrishouxufei", "--", colors::blue, 8, false},
    {Figure::TodayPerformance, "Label_jinriyeji", "--", colors::red, 8, false},
    {Figure::PositionShare, "Label_chicangzhanbi", "--", colors::black, 8, false},
    {Figure::MonthProfit, "Label_benyuezongyingkui", "--", colors::black, 8, false},
    {Figure::MonthIncome, "Label_benyuezongshouru", "--", colors::black, 8, false},
    {Figure::LargeFundsPeopleCaption, "Label_xwanzaixian", "20万在线人:", colors::black, 8, false},
    {Figure::LargeFundsFundsCaption, "Label_xwanzaixianjin", "20万在线金:", colors::black, 8, false},
    {Figure::LargeFundsPeople, "Label_xwanzaixianvalue", "--", colors::black, 8, false},
    {Figure::LargeFundsFunds, "Label_xwanzaixianjinvalue", "--", colors::black, 8, false},
    {Figure::Deposits, "Label_rujingongji", "--", colors::black, 8, false},
    {Figure::Withdrawals, "Label_chujingongji", "--", colors::black, 8, false},
    {Figure::TransferBalance, "Label_churujinchazhi", "--", colors::black, 8, false},
    {Figure::MonthHistoryFees, "L_benyuelishishouxufei", "--", colors::black, 8, false},
    {Figure::MonthHistoryProfit, "L_benyuelishizongyingkui", "--", colors::black, 8, false},
};
// clang-format on

constexpr bool inEnumOrder() {
    // An equal length with kFigureCount makes a dropped or extra row fail the build; kFigureCount
    // is the last enumerator plus one, 43 here.
    if (std::size(kFigures) != static_cast<std::size_t>(kFigureCount)) return false;
    // Each row's id must equal its position: Figure::RiskMargin is value 8, so it must be the
    // ninth row, "fengxianlv". Swapping two rows breaks this even though the count still matches.
    for (std::size_t i = 0; i < std::size(kFigures); ++i)
        if (static_cast<std::size_t>(kFigures[i].id) != i) return false;
    return true;
}
// Evaluated at compile time, so a mismatch stops the build instead of showing a wrong label at run
// time.
static_assert(inEnumOrder(), "one row per figure, in the order of the enum");

}  // namespace

// The span converts from the whole array and covers every row in enum order.
std::span<const FigureInfo> figureTable() { return kFigures; }

// Direct indexing with no bounds check: figure must be one of the enum's named values, and the
// static_assert guarantees each of those has its own row.
const FigureInfo& figureInfo(Figure figure) { return kFigures[static_cast<std::size_t>(figure)]; }

}  // namespace vantrell
