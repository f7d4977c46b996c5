#include "core/monitor/processors/customer_funds.h"

#include <string>
#include <utility>
#include <vector>

#include "core/alerts/alarm_raise.h"
#include "core/base/text_ops.h"
#include "core/monitor/cell_text.h"
#include "core/monitor/control_names.h"
#include "core/monitor/keyed_rows.h"
#include "core/monitor/list_sort.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

constexpr const char* kList = control::kCustomerFundsList;
constexpr std::size_t kKeyItem = 12;
constexpr std::size_t kRowTexts = 13;
constexpr double kYejiFactor = 0.6666;  // today's performance: two thirds of the fees

// The customer-profit check for one customer entering the list; true when it sounded.
bool profitAlarm(MonitorEnv& env, const RowTexts& row) {
    if (!env.settings.alarmOn(AlarmSwitch::CustomerFunds)) return false;
    const std::string limit = env.settings.get(setting::kCustomerFundsWarning);
    if (!(toNumber(row.at(5)) > toNumber(limit))) return false;
    env.alarms.raise(makeAlarm(
        "kehuzijin", "客户持仓盈亏超过" + limit + "元:" + row.at(0) + "[" + row.at(5) + "元]",
        row.at(0)));
    env.sound.play("sound\\kehuzijin.wav");
    return true;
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
            if (!sounded) sounded = profitAlarm(env, *row);
        }
    } else {
        removeMissing(list, incoming, kKeyItem);
        updateOrAppend(list, incoming, kKeyItem, kRowTexts,
                       [&](const RowTexts& row) { profitAlarm(env, row); });
    }
    env.model.touchList(kList);
}

void setSigned(MonitorModel& m, const char* name, std::string text) {
    const bool negative = text.find('-') != std::string::npos;
    m.setText(name, std::move(text));
    m.setColor(name, negative ? colors::green : colors::red);
    m.setFontSize(name, 8);
}

std::string percent(double v) { return formatFixed(v, 2) + "%"; }

std::string rounded(double v) { return formatFixed(v, 0); }

void writeFigures(MonitorModel& m, std::vector<double>& t) {
    t.at(5) = t.at(4) * kYejiFactor;

    struct Figure {
        const char* label;
        int index;
        const char* unit;
    };
    static constexpr Figure kFigures[] = {
        {control::kOnlineFundsLabel, 8, "元"},      {control::kTodayNetDepositLabel, 0, "元"},
        {control::kTodayUsedFundsLabel, 1, "元"},   {control::kTodayFreeFundsLabel, 2, "元"},
        {control::kTradersLabel, 3, "人"},          {control::kTodayFeesLabel, 4, "元"},
        {control::kTodayPerformanceLabel, 5, "元"}, {"youzijin", 6, "人"},
        {control::kCustomerFundsLabel, 7, "元"},
    };
    for (const auto& f : kFigures) m.setText(f.label, wholeYuan(t.at(f.index)) + f.unit);

    setSigned(m, "pingcangyingkui", "平" + wholeYuan(-t.at(9)));
    setSigned(m, "chicangyingkui", "持" + wholeYuan(-t.at(10)));

    const double total = -t[9] - t[10];
    m.setColor(control::kTotalProfitLabel, total >= 0 ? colors::red : colors::green);
    m.setText(control::kTotalProfitLabel, wholeYuan(total));

    if (t.at(7) > 0) m.setText(control::kPositionShareLabel, percent(t[1] / t[7] * 100));
    if (t.at(8) > 0) m.setText(control::kOnlinePositionShareLabel, percent(t[1] / t[8] * 100));

    if (const auto v = tryNumber(removeAll(m.text(control::kTotalProfitLabel), "元"))) {
        std::string income = wholeYuan(t[5] + *v);
        m.setColor(control::kTodayIncomeLabel,
                   income.starts_with("-") ? colors::green : colors::red);
        m.setText(control::kTodayIncomeLabel, income + "元");
    }

    m.setText(control::kLargeFundsPeopleLabel, wholeYuan(t.at(11)) + "人");
    m.setText(control::kLargeFundsFundsLabel, wholeYuan(t.at(12)) + "元");
}

// This month's figures: the month's earlier fees and P&L (from the history report) plus today's.
void writeMonth(MonitorModel& m, const std::vector<double>& t) {
    if (const auto h = tryNumber(removeAll(m.text(control::kMonthHistoryFeesLabel), "元"))) {
        m.setText(control::kMonthFeesLabel, wholeYuan(*h + t[4]) + "元");
        m.setText(control::kMonthPerformanceLabel, rounded((*h + t[4]) * kYejiFactor) + "元");
    }
    if (const auto p = tryNumber(removeAll(m.text(control::kMonthHistoryProfitLabel), "元"))) {
        m.setText(control::kMonthProfitLabel, wholeYuan((-t[9] + *p) + (-t[10])) + "元");
        const double sum = toNumber(removeAll(m.text(control::kMonthPerformanceLabel), "元")) +
                           toNumber(removeAll(m.text(control::kMonthProfitLabel), "元"));
        m.setText(control::kMonthIncomeLabel, wholeYuan(sum) + "元");
    }
}

}  // namespace

void processCustomerFunds(MonitorEnv& env, PollRecord& data) {
    if (data.listdata.empty()) return;
    syncRows(env, data.listdata);
    writeFigures(env.model, data.listDouble);
    writeMonth(env.model, data.listDouble);
    refreshSort(env.model, kList);
    renumber(env.model.list(kList));
}

}  // namespace vantrell
