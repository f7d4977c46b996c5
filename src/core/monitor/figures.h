#pragma once

#include <span>

#include "core/monitor/colors.h"

namespace vantrell {

// The figures of the monitoring page: the value labels that the processors write, the two
// large-funds captions and the two hidden labels that show this month's history. Code refers
// to a figure by its id only; its object name, initial text, colour and font are in the one
// table in figures.cpp.
enum class Figure {
    Price,  // "xianjia", the ask shown large
    Bid,
    Ask,
    High,
    Low,
    QuoteTime,
    TotalProfit,
    OpeningEquity,
    RiskMargin,  // "fengxianlv", named "risk rate", shows the risk margin
    RiskRate,    // "fengxianbaozhengjin", named "risk margin", shows the risk rate
    ClosedProfit,
    FloatingProfit,
    PointValue,
    ZeroLevel,
    TodayIncome,
    Online,
    Traders,
    AccountsTotal,
    AccountsThisMonth,
    AccountsToday,
    FundedAccounts,
    CustomerFunds,
    TodayNetDeposit,
    TodayUsedFunds,
    TodayFreeFunds,
    OnlineFunds,
    OnlinePositionShare,
    MonthFees,
    MonthPerformance,
    TodayFees,
    TodayPerformance,
    PositionShare,
    MonthProfit,
    MonthIncome,
    LargeFundsPeopleCaption,
    LargeFundsFundsCaption,
    LargeFundsPeople,
    LargeFundsFunds,
    Deposits,
    Withdrawals,
    TransferBalance,
    MonthHistoryFees,  // hidden, mirrors MonitorModel::monthHistory()
    MonthHistoryProfit,
};

inline constexpr int kFigureCount = static_cast<int>(Figure::MonthHistoryProfit) + 1;

struct FigureInfo {
    Figure id;
    const char* name;  // the label's object name, also its key in the snapshot
    const char* text;  // before the first answer
    Rgb color;
    int fontSize;  // points
    bool bold;
};

// Every figure, in the order of the enum.
std::span<const FigureInfo> figureTable();
const FigureInfo& figureInfo(Figure figure);
inline const char* figureName(Figure figure) { return figureInfo(figure).name; }

}  // namespace vantrell
