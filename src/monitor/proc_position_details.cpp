/*
 * Turns the back office's JSON array of open positions into the rows of the position list. The
 * first call, on an empty list, appends one row per entry and raises no alarm. Later calls drop
 * rows whose id is no longer in the array and refresh sub-items 1 to 8 of rows whose id is still
 * there. They also append entries with a new id, running the big-order alarm for each. After that
 * the list is sorted, its captions are renumbered and it is marked changed.
 */
#include "monitor/proc_position_details.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "collect/text_ops.h"
#include "monitor/list_sort.h"
#include "monitor/processor_text.h"

namespace vantrell {
namespace {

constexpr std::string_view kList = "ListView_chicangmingxi";
constexpr std::size_t kCellCount = 10;
// Sub-item 9 holds the position id that rows are matched by.
constexpr std::size_t kId = 9;

// Sub-items 0 to 9 of a position row.
std::vector<std::string> cellsOf(const nlohmann::json& e) {
    return {
        memberText(e, "customname"),
        contractSize(memberText(e, "commodityname")),
        memberText(e, "holdqty"),
        memberText(e, "bsFlag") == "买" ? "多" : "空",
        getIntPlain(memberText(e, "holdprice")),
        getIntPlain(memberText(e, "stoplossprice")),
        getIntPlain(memberText(e, "stopprofitprice")),
        getIntPlain(memberText(e, "floatingloss")),
        memberText(e, "organizationname"),
        memberText(e, "id"),
    };
}

const std::string& idOf(const ListRow& row) {
    static const std::string empty;
    // A row with fewer than ten sub-items reads as having an empty id.
    return row.subItems.size() > kId ? row.subItems[kId] : empty;
}

// Marks the list changed however the processing ends, so rows changed before a failure show.
struct TouchOnExit {
    MonitorModel& model;
    // Runs on normal exit and when an exception leaves the block, so the view still learns of
    // partial changes.
    ~TouchOnExit() { model.touchList(kList); }
};

// A new position above the lot limit: log line, SMS (its failures ignored) and sound.
void bigOrderCheck(MonitorEnv& env, const nlohmann::json& e) {
    if (!env.settings.alarmOn(AlarmSwitch::Chicang)) return;
    const std::string limitText = env.settings.get("chicangyujing");
    const long long qty = memberInteger(e, "holdqty");
    // toInteger throws std::invalid_argument when the limit text is not a whole number, and that
    // aborts the whole update. With a limit of "10", 10 lots raise no alarm and 11 do.
    if (qty <= toInteger(limitText)) return;
    const std::string name = memberText(e, "customname");
    const std::string holdqty = memberText(e, "holdqty");
    const std::string commodity = memberText(e, "commodityname");
    env.logger.log("有数量超过" + limitText + "的客户" + name + "[" + memberText(e, "bsFlag") +
                   commodity + holdqty + "]");
    if (env.settings.smsOn(SmsSwitch::Chicangmingxi)) {
        // Only the SMS is guarded; a failing log or sound call still propagates.
        try {
            const auto& m = env.model;
            env.sms.send(fillTemplate(
                "(%s)买入%s手%sKG,盈亏:%s元,今业绩:%s,点位:%s点,每点价值:%s元",
                {name, holdqty, contractSize(commodity), m.text("zongyingkui"),
                 m.text("Label_jinriyeji"), m.text("xianjia"), m.text("meidianjiazhi")}));
        } catch (const std::exception&) {
            // The alarm does not depend on the SMS: the sound still plays.
        }
    }
    env.sound.play("sound\\chicang.wav");
}

void appendRow(std::vector<ListRow>& rows, const nlohmann::json& e) {
    // The caption is provisional; renumber rewrites it after sorting.
    rows.push_back({std::to_string(rows.size() + 1), cellsOf(e)});
}

void update(MonitorEnv& env, std::vector<ListRow>& rows, const nlohmann::json& arr) {
    std::unordered_set<std::string> listed;
    listed.reserve(arr.size() * 2);
    for (const auto& e : arr) listed.insert(memberText(e, "id"));
    // Ids are collected first, so a row is kept exactly when its id appears anywhere in this
    // array.
    std::erase_if(rows, [&](const ListRow& r) { return !listed.contains(idOf(r)); });

    std::unordered_map<std::string, std::vector<std::size_t>> byId;
    byId.reserve(rows.size() * 2);
    // Indexes are taken after the erase, because erasing shifts the positions of later rows.
    for (std::size_t i = 0; i < rows.size(); ++i) byId[idOf(rows[i])].push_back(i);
    for (const auto& e : arr) {
        auto cells = cellsOf(e);
        // Rows that share one id are all refreshed by the same entry.
        auto& at = byId[cells[kId]];
        if (at.empty()) {
            // The index is recorded before appending, so a repeated id later in the same array
            // refreshes this row instead of adding a second one.
            at.push_back(rows.size());
            appendRow(rows, e);
            bigOrderCheck(env, e);
            continue;
        }
        // Sub-items 1 to 8; the customer name and the id stay.
        for (const std::size_t i : at) {
            auto& sub = rows[i].subItems;
            // Short rows are padded first, so the copy below always has room for sub-items 1 to 8.
            if (sub.size() < kCellCount) sub.resize(kCellCount);
            std::copy(cells.begin() + 1, cells.begin() + kId, sub.begin() + 1);
        }
    }
}

}  // namespace

void processPositionDetails(MonitorEnv& env, const nlohmann::json& arr) {
    auto& model = env.model;
    auto& list = model.list(kList);
    {
        TouchOnExit touch{model};
        // Positions present at the first fill never raise the big-order alarm.
        if (list.rows.empty()) {
            for (const auto& e : arr) appendRow(list.rows, e);
        } else {
            update(env, list.rows, arr);
        }
    }
    // When the processing throws, sorting and renumbering are skipped, but the list is still
    // marked changed by TouchOnExit.
    refreshSort(model, kList);
    // Renumbering follows the sort, so captions read 1, 2, 3 in display order.
    renumber(list);
    model.touchList(kList);
}

}  // namespace vantrell
