/*
 * Updates the position summary list from one answer's array of per-contract entries, then derives
 * the signed value of one price point and a zero-point level from the rows and the price and
 * total-profit figures. updateRows matches entries to rows by the contract-size caption.
 * pointValue sums net lots times caption over the rows, and zeroPointText turns that sum, the
 * total profit and the price into the shown level. The point-value alarm is checked only when the
 * shown magnitude has changed, and it fires only when its switch is on and the magnitude exceeds
 * the warning setting.
 */
#include "core/monitor/processors/position_summary.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/alerts/alarm_raise.h"
#include "core/base/text_ops.h"
#include "core/monitor/control_names.h"
#include "core/monitor/figures.h"
#include "core/monitor/processor_text.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

constexpr std::string_view kList = control::kPositionSummaryList;
// Members shown in sub-items 0 to 7, in order.
constexpr const char* kCells[] = {"envenpricebuy", "buyqty",   "buyloss", "envenpricesell",
                                  "sellqty",       "sellloss", "netqty",  "netloss"};
// Index of "netqty" in kCells, so the net lots sit in sub-item 6 of each row.
constexpr std::size_t kNetQty = 6;

std::vector<std::string> cellsOf(const nlohmann::json& e) {
    std::vector<std::string> cells;
    cells.reserve(std::size(kCells));
    // One cell per kCells member, in the same order, so each sub-item index matches the member's
    // index.
    for (const char* m : kCells) cells.push_back(getIntPlain(memberText(e, m)));
    return cells;
}

// Rows by caption; every row with an entry's size takes that entry's values, and a size that
// no row has adds a row.
void updateRows(std::vector<ListRow>& rows, const nlohmann::json& arr) {
    // First fill: every entry becomes a row, duplicates included, with no matching.
    if (rows.empty()) {
        for (const auto& e : arr) rows.push_back({contractSize(memberText(e, "id")), cellsOf(e)});
        return;
    }
    std::unordered_set<std::string> sizes;
    for (const auto& e : arr) sizes.insert(contractSize(memberText(e, "id")));
    // Rows are dropped before byCaption records indices, so the indices stay valid for the loop
    // below.
    std::erase_if(rows, [&](const ListRow& r) { return !sizes.contains(r.caption); });
    std::unordered_map<std::string, std::vector<std::size_t>> byCaption;
    // Several rows can share one caption, and each of them takes the entry's values.
    for (std::size_t i = 0; i < rows.size(); ++i) byCaption[rows[i].caption].push_back(i);
    for (const auto& e : arr) {
        std::string size = contractSize(memberText(e, "id"));
        auto cells = cellsOf(e);
        // operator[] creates an empty slot for a new size. The new row's index is recorded, so a
        // second entry of the same size in this answer overwrites that row instead of adding
        // another.
        auto& at = byCaption[size];
        if (at.empty()) {
            at.push_back(rows.size());
            rows.push_back({std::move(size), std::move(cells)});
            continue;
        }
        for (const std::size_t i : at) {
            auto& sub = rows[i].subItems;
            // A shorter row is grown to eight cells, and a longer row keeps its extra cells after
            // the copy.
            if (sub.size() < cells.size()) sub.resize(cells.size());
            std::copy(cells.begin(), cells.end(), sub.begin());
        }
    }
}

// Net lots times contract size over all rows: yuan per price point, signed.
double pointValue(const std::vector<ListRow>& rows) {
    double v = 0;
    for (const auto& r : rows) {
        // A row with seven or fewer sub-items counts as having an empty net text.
        const std::string& net = r.subItems.size() > kNetQty ? r.subItems[kNetQty] : std::string();
        const double lots = toNumber(net);
        // Example: net 3 at caption 10 and net -2 at caption 5 give 30 - 10 = 20.
        v += lots * toNumber(r.caption);
    }
    return v;
}

// Two decimals, halves away from zero; "--" when there is no finite level (no net position).
std::string zeroPointText(double total, double price, double v) {
    // Zero means no net exposure, and the division below would then be by zero.
    if (v == 0) return "--";
    // Example: total 400, price 3500 and v 20 give 400 / 20 + 3500 = 3520.
    const double z = total / v + price;
    if (!std::isfinite(z)) return "--";
    // Example: z = -2.346 gives -234.6 - 0.5 = -235.1, truncated to -235, shown as -2.35.
    const double scaled = z >= 0 ? std::trunc(z * 100 + 0.5) : std::trunc(z * 100 - 0.5);
    return formatGeneral(scaled / 100);
}

}  // namespace

void processPositionSummary(MonitorEnv& env, const PositionSummaryResult& summary) {
    const nlohmann::json& arr = summary.positions;
    // An empty answer leaves the list and every figure as they were.
    if (arr.empty()) return;
    auto& m = env.model;
    auto& rows = m.list(kList).rows;
    updateRows(rows, arr);
    m.touchList(kList);

    const double v = pointValue(rows);
    const auto price = tryNumber(m.text(Figure::Price));
    const auto total = tryNumber(m.text(Figure::TotalProfit));
    // Without a numeric price and total profit, nothing beyond the list update changes, not even
    // the point-value figure.
    if (!price || !total) return;

    const std::string magnitude = formatGeneral(std::fabs(v));
    // The comparison is on the shown text. A sign change with the same magnitude is therefore
    // skipped, and the colour keeps its old sign.
    if (m.text(Figure::PointValue) == magnitude) return;

    if (env.settings.alarmOn(AlarmSwitch::PointValue) &&
        std::fabs(v) > toNumber(env.settings.get(setting::kPointValueWarning))) {
        const std::string text =
            fillTemplate("每点价值变化为:%s元,盈亏:%s元,今业绩:%s,点位:%s点",
                         {magnitude, m.text(Figure::TotalProfit), m.text(Figure::TodayPerformance),
                          m.text(Figure::Price)});
        env.logger.log(text);
        AlarmEvent alarm = makeAlarm(env.silences, "meidianjiazhi", text);
        if (env.settings.smsOn(SmsSwitch::PointValue)) sendAlarmSms(env.sms, alarm, text);
        env.alarms.raise(alarm);
        playAlarmSound(env.sound, alarm, "sound\\meidianjiazhi.wav");
    }

    m.setFontSize(Figure::PointValue, 8);
    // The colour carries the sign that the magnitude text drops: red for zero and above, green
    // below.
    m.setColor(Figure::PointValue, v >= 0 ? colors::red : colors::green);
    m.setText(Figure::PointValue, magnitude);
    m.setText(Figure::ZeroLevel, zeroPointText(*total, *price, v));
}

}  // namespace vantrell
