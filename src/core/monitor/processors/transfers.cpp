/*
 * Mirrors the day's transfer records into the transfers list and writes the deposit, withdrawal
 * and balance totals from the summary cells. Records with status "失败" are left out. Rows are
 * matched by sub-item 5, and the first five texts are updated. When the list is empty, the answer
 * fills it without alarms. Later answers remove rows missing from the answer, then update or
 * append rows with transferAlarm as the callback, then re-sort the list.
 */
#include "core/monitor/processors/transfers.h"

#include <string>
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

constexpr const char* kList = control::kTransfersList;
constexpr std::size_t kKeyItem = 5;
constexpr std::size_t kUpdatedTexts = 5;  // time, name, type, amount, status

void writeTotals(MonitorModel& m, const std::vector<std::string>& pieces) {
    // With fewer than seven pieces all three totals stay as they were. Pieces 4, 5 and 6 feed
    // deposits, withdrawals and balance, in that order.
    if (pieces.size() < 7) return;
    static constexpr Figure kTotals[] = {Figure::Deposits, Figure::Withdrawals,
                                         Figure::TransferBalance};
    for (std::size_t i = 0; i < 3; ++i)
        m.setText(kTotals[i], removeAll(getSubstr(pieces[4 + i], ">", "</td>"), "&nbsp;"));
}

std::string alarmText(const MonitorModel& m, const RowTexts& row) {
    return row.at(1) + row.at(2) + row.at(3) + "元,盈亏:" + m.text(Figure::TotalProfit) +
           "元,今业绩:" + m.text(Figure::TodayPerformance) + ",点位:" + m.text(Figure::Price) +
           "点,每点价值:" + m.text(Figure::PointValue) + "元";
}

// The alarm for a transfer that has just entered the list.
void transferAlarm(MonitorEnv& env, const RowTexts& row) {
    if (!env.settings.alarmOn(AlarmSwitch::Transfers)) return;
    const double amount = toNumber(row.at(3));
    // The comparison is negated, so an amount equal to the threshold raises no alarm.
    if (!(amount > toNumber(env.settings.get(setting::kTransferWarning)))) return;
    const std::string text = alarmText(env.model, row);
    // The text is logged, and the SMS is sent, before the alarm is raised and its sound played.
    env.logger.log(text);
    AlarmEvent alarm = makeAlarm(env.silences, "churujin", text, {row.at(1), {}, {}});
    if (env.settings.smsOn(SmsSwitch::Transfers)) sendAlarmSms(env.sms, alarm, text);
    env.alarms.raise(alarm);
    playAlarmSound(env.sound, alarm, "sound\\churujin.wav");
}

}  // namespace

void processTransfers(MonitorEnv& env, const TransfersResult& transfers) {
    writeTotals(env.model, transfers.summaryCells);

    std::vector<const RowTexts*> incoming;
    incoming.reserve(transfers.records.size());
    for (const auto& row : transfers.records)
        if (row.at(4) != "失败") incoming.push_back(&row);

    auto& list = env.model.list(kList);
    // The list is marked as changed even when the answer has no records.
    env.model.touchList(kList);
    // An answer in which every record failed leaves the list empty, so the next answer fills it
    // again without alarms.
    if (list.rows.empty()) {
        // The transfers present at start fill the list without alarms.
        for (const auto* row : incoming) appendRow(list, *row);
        return;
    }
    // Removal runs before the update, so rows that are gone from the answer are not matched or
    // updated.
    removeMissing(list, incoming, kKeyItem);
    updateOrAppend(list, incoming, kKeyItem, kUpdatedTexts,
                   [&](const RowTexts& row) { transferAlarm(env, row); });
    // Only later answers re-sort the list; the first fill returns before this point.
    refreshSort(env.model, kList);
}

}  // namespace vantrell
