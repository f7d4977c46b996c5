#include "core/monitor/processors/position_details.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/alerts/alarm_raise.h"
#include "core/base/text_ops.h"
#include "core/monitor/control_names.h"
#include "core/monitor/figures.h"
#include "core/monitor/list_sort.h"
#include "core/monitor/processor_text.h"
#include "core/monitor/row_index.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

constexpr std::string_view kList = control::kPositionDetailsList;
constexpr std::size_t kCellCount = 10;
constexpr std::size_t kId = 9;

// Writes sub-items 1 to 8 of a position row; the customer name (0) and the id (9) are written
// only for a new row.
void writeCells(std::vector<std::string>& sub, const nlohmann::json& e, bool newRow) {
    if (sub.size() < kCellCount) sub.resize(kCellCount);
    if (newRow) {
        sub[0] = memberText(e, "customname");
        sub[kId] = memberText(e, "id");
    }
    sub[1] = contractSize(memberText(e, "commodityname"));
    sub[2] = memberText(e, "holdqty");
    sub[3] = memberText(e, "bsFlag") == "买" ? "多" : "空";
    sub[4] = getIntPlain(memberText(e, "holdprice"));
    sub[5] = getIntPlain(memberText(e, "stoplossprice"));
    sub[6] = getIntPlain(memberText(e, "stopprofitprice"));
    sub[7] = getIntPlain(memberText(e, "floatingloss"));
    sub[8] = memberText(e, "organizationname");
}

const std::string& idOf(const ListRow& row) {
    static const std::string empty;
    return row.subItems.size() > kId ? row.subItems[kId] : empty;
}

// Marks the list changed however the processing ends, so rows changed before a failure show.
struct TouchOnExit {
    MonitorModel& model;
    ~TouchOnExit() { model.touchList(kList); }
};

// A new position above the lot limit: log line, SMS (its failures ignored) and sound. True
// when it alarmed: the SMS wait keeps the window live, and a header click may have re-sorted
// the list meanwhile.
bool bigOrderCheck(MonitorEnv& env, const nlohmann::json& e) {
    if (!env.settings.alarmOn(AlarmSwitch::Positions)) return false;
    const std::string limitText = env.settings.get(setting::kPositionWarning);
    const long long qty = memberInteger(e, "holdqty");
    if (qty <= toInteger(limitText)) return false;
    const std::string name = memberText(e, "customname");
    const std::string holdqty = memberText(e, "holdqty");
    const std::string commodity = memberText(e, "commodityname");
    const std::string text = "有数量超过" + limitText + "的客户" + name + "[" +
                             memberText(e, "bsFlag") + commodity + holdqty + "]";
    env.logger.log(text);
    AlarmEvent alarm = makeAlarm(env.silences, "chicang", text, {name, {}, {}});
    if (env.settings.smsOn(SmsSwitch::PositionDetails)) {
        try {
            const auto& m = env.model;
            sendAlarmSms(
                env.sms, alarm,
                fillTemplate("(%s)买入%s手%sKG,盈亏:%s元,今业绩:%s,点位:%s点,每点价值:%s元",
                             {name, holdqty, contractSize(commodity), m.text(Figure::TotalProfit),
                              m.text(Figure::TodayPerformance), m.text(Figure::Price),
                              m.text(Figure::PointValue)}));
        } catch (const std::exception&) {
            // The alarm does not depend on the SMS: the sound still plays.
        }
    }
    env.alarms.raise(alarm);
    playAlarmSound(env.sound, alarm, "sound\\chicang.wav");
    return true;
}

void appendRow(std::vector<ListRow>& rows, const nlohmann::json& e) {
    auto& row = rows.emplace_back();
    row.caption = std::to_string(rows.size());
    writeCells(row.subItems, e, true);
}

void update(MonitorEnv& env, std::vector<ListRow>& rows, const nlohmann::json& arr) {
    KeyArena arena;
    MemberViews views;
    auto listed = arena.set(arr.size());
    for (const auto& e : arr) listed.insert(views(e, "id"));
    std::erase_if(rows, [&](const ListRow& r) { return !listed.contains(idOf(r)); });

    // The first row of each id, and for each row the next one with the same id. The views of
    // the rows' ids stay valid while rows are appended: a row's sub-items keep their place when
    // the row itself moves, and an id is never rewritten. Built again after an alarm, whose
    // wait may have re-sorted the rows.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    auto first = arena.map<std::size_t>(rows.size() + arr.size());
    std::vector<std::size_t> next;
    const auto index = [&] {
        first.clear();
        next.assign(rows.size(), kNone);
        for (std::size_t i = rows.size(); i-- > 0;) {
            auto [it, fresh] = first.try_emplace(idOf(rows[i]), i);
            if (!fresh) next[i] = std::exchange(it->second, i);
        }
    };
    index();
    for (const auto& e : arr) {
        const auto it = first.find(views(e, "id"));
        if (it == first.end()) {
            appendRow(rows, e);
            first.emplace(idOf(rows.back()), rows.size() - 1);
            next.push_back(kNone);
            if (bigOrderCheck(env, e)) index();
            continue;
        }
        for (std::size_t i = it->second; i != kNone; i = next[i])
            writeCells(rows[i].subItems, e, false);
    }
}

}  // namespace

void processPositionDetails(MonitorEnv& env, const PositionDetailsResult& details) {
    const nlohmann::json& arr = details.positions;
    auto& model = env.model;
    auto& list = model.list(kList);
    {
        TouchOnExit touch{model};
        if (list.rows.empty()) {
            for (const auto& e : arr) appendRow(list.rows, e);
        } else {
            update(env, list.rows, arr);
        }
    }
    refreshSort(model, kList);
    renumber(list);
    model.touchList(kList);
}

}  // namespace vantrell
