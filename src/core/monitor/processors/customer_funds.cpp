/*
 * Keeps the customer-funds list in step with one answer and writes the day's and the month's money
 * figures. syncRows admits only customers with positive equity, fills or updates the list by
 * customer number, and runs the profit alarm for entering rows. writeFigures derives today's
 * performance into the answer's totals and writes them out. writeMonth adds the model's month
 * history to today's fees and profit. Then the list is re-sorted and renumbered.
 */
#include "core/monitor/processors/customer_funds.h"

#include <string>
#include <utility>
#include <vector>

#include "core/alerts/alarm_raise.h"
#include "core/base/text_ops.h"
#include "core/monitor/cell_text.h"
#include "core/monitor/control_names.h"
#include "core/monitor/figures.h"
#include "core/monitor/keyed_rows.h"
#include "core/monitor/list_sort.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

constexpr const char* kList = control::kCustomerFundsList;
// The customer number, by which rows are matched and removed.
constexpr std::size_t kKeyItem = 12;
constexpr std::size_t kRowTexts = 13;
// Fees of 3000 give a performance of 1999.8.
constexpr double kYejiFactor = 0.6666;  // today's performance: two thirds of the fees

// The customer-profit check for one customer entering the list; true when it sounded.
bool profitAlarm(MonitorEnv& env, const RowTexts& row) {
    if (!env.settings.alarmOn(AlarmSwitch::CustomerFunds)) return false;
    const std::string limit = env.settings.get(setting::kCustomerFundsWarning);
    // Item 5 is the customer's profit. Only a value strictly above the limit alarms.
    if (!(toNumber(row.at(5)) > toNumber(limit))) return false;
    const AlarmEvent alarm =
        makeAlarm(env.silences, "kehuzijin",
                  "客户持仓盈亏超过" + limit + "元:" + row.at(0) + "[" + row.at(5) + "元]",
                  {row.at(0), {}, {}});
    env.alarms.raise(alarm);
    playAlarmSound(env.sound, alarm, "sound\\kehuzijin.wav");
    // A silenced alarm counts as not sounded, so during a first fill the next customer is still
    // checked.
    return alarm.silencedBy == 0;
}

void syncRows(MonitorEnv& env, const std::vector<RowTexts>& answer) {
    std::vector<const RowTexts*> incoming;
    incoming.reserve(answer.size());
    for (const auto& row : answer)
        if (toNumber(row.at(9)) > 0) incoming.push_back(&row);

    auto& list = env.model.list(kList);
    if (list.rows.empty()) {
        // One sound at most for the poll that fills the list.
        bool sounded = false;
        for (const auto* row : incoming) {
            appendRow(list, *row);
            // After the first sounding alarm, later customers of this fill are not checked at all.
            if (!sounded) sounded = profitAlarm(env, *row);
        }
    } else {
        removeMissing(list, incoming, kKeyItem);
        updateOrAppend(list, incoming, kKeyItem, kRowTexts,
                       [&](const RowTexts& row) { profitAlarm(env, row); });
    }
    env.model.touchList(kList);
}

void setSigned(MonitorModel& m, Figure figure, std::string text) {
    // A minus anywhere makes the text green ("平-120"), otherwise it is red.
    const bool negative = text.find('-') != std::string::npos;
    m.setText(figure, std::move(text));
    m.setColor(figure, negative ? colors::green : colors::red);
    m.setFontSize(figure, 8);
}

std::string percent(double v) { return formatFixed(v, 2) + "%"; }

std::string rounded(double v) { return formatFixed(v, 0); }

void writeFigures(MonitorModel& m, std::vector<double>& t) {
    // This overwrites total 5 in the answer itself. A totals vector shorter than 13 throws at an
    // at() call, and one shorter than 6 throws here before any figure changes.
    t.at(5) = t.at(4) * kYejiFactor;

    struct Total {
        Figure figure;
        int index;
        const char* unit;
    };
    static constexpr Total kTotals[] = {
        {Figure::OnlineFunds, 8, "元"},      {Figure::TodayNetDeposit, 0, "元"},
        {Figure::TodayUsedFunds, 1, "元"},   {Figure::TodayFreeFunds, 2, "元"},
        {Figure::Traders, 3, "人"},          {Figure::TodayFees, 4, "元"},
        {Figure::TodayPerformance, 5, "元"}, {Figure::FundedAccounts, 6, "人"},
        {Figure::CustomerFunds, 7, "元"},
    };
    for (const auto& f : kTotals) m.setText(f.figure, wholeYuan(t.at(f.index)) + f.unit);

    // Closed (9) and floating (10) totals are shown with their sign flipped.
    setSigned(m, Figure::ClosedProfit, "平" + wholeYuan(-t.at(9)));
    setSigned(m, Figure::FloatingProfit, "持" + wholeYuan(-t.at(10)));

    const double total = -t[9] - t[10];
    m.setColor(Figure::TotalProfit, total >= 0 ? colors::red : colors::green);
    m.setText(Figure::TotalProfit, wholeYuan(total));

    // A zero or negative denominator leaves the previous share text in place.
    if (t.at(7) > 0) m.setText(Figure::PositionShare, percent(t[1] / t[7] * 100));
    if (t.at(8) > 0) m.setText(Figure::OnlinePositionShare, percent(t[1] / t[8] * 100));

    // Reads back the total profit just written, so the income uses its whole-yuan value.
    // Performance 1999.8 plus a total of -500 gives about 1500, which is shown red since it has no
    // leading minus.
    if (const auto v = tryNumber(removeAll(m.text(Figure::TotalProfit), "元"))) {
        std::string income = wholeYuan(t[5] + *v);
        m.setColor(Figure::TodayIncome, income.starts_with("-") ? colors::green : colors::red);
        m.setText(Figure::TodayIncome, income + "元");
    }

    m.setText(Figure::LargeFundsPeople, wholeYuan(t.at(11)) + "人");
    m.setText(Figure::LargeFundsFunds, wholeYuan(t.at(12)) + "元");
}

// This month's figures: the month's earlier fees and P&L (from the history report) plus today's.
void writeMonth(MonitorModel& m, const std::vector<double>& t) {
    const MonthHistory& history = m.monthHistory();
    // Each month figure is written only when the history report has supplied its part. Otherwise
    // the earlier text stays.
    if (const auto h = history.fees) {
        m.setText(Figure::MonthFees, wholeYuan(*h + t[4]) + "元");
        m.setText(Figure::MonthPerformance, rounded((*h + t[4]) * kYejiFactor) + "元");
    }
    if (const auto p = history.profit) {
        m.setText(Figure::MonthProfit, wholeYuan((-t[9] + *p) + (-t[10])) + "元");
        // The income adds the texts as shown, so without a fee history the previous month
        // performance text is used.
        const double sum = toNumber(removeAll(m.text(Figure::MonthPerformance), "元")) +
                           toNumber(removeAll(m.text(Figure::MonthProfit), "元"));
        m.setText(Figure::MonthIncome, wholeYuan(sum) + "元");
    }
}

}  // namespace

void processCustomerFunds(MonitorEnv& env, CustomerFundsResult& funds) {
    // An empty answer leaves the list, the figures and the month values unchanged.
    if (funds.rows.empty()) return;
    syncRows(env, funds.rows);
    writeFigures(env.model, funds.totals);
    writeMonth(env.model, funds.totals);
    // Sorting comes after syncRows appended rows at the end, and renumbering follows so the
    // captions match the shown order.
    refreshSort(env.model, kList);
    renumber(env.model.list(kList));
}

}  // namespace vantrell
