/*
 * Runs the ladder in passes. pass reads the recent rows of the covered kinds and groups them. For
 * each group it skips an echoed one, echoes an acknowledged one that had reached a step, or lets
 * escalate take the steps now due. Each step and each echo is claimed by an UPDATE that changes a
 * row only for the first station to get there, and only that station sends the message. Step 1
 * goes to the group chat; step 2 goes by SMS, with its outcome written back to the step's action
 * row.
 */
#include "core/escalation/escalation_ladder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/alerts/alarm_raise.h"
#include "core/base/clock.h"
#include "core/escalation/escalation_sql.h"
#include "core/journal/journal_store.h"

namespace vantrell {
namespace {

// An alarm older than this is history, not a page: turning the ladder on, or a station that
// was off for days, never pages for it.
constexpr std::int64_t kLookBackSeconds = 24LL * 60 * 60;
std::string timeText(std::int64_t seconds) { return formatDateTime(fromUnixSecondsAsUtc(seconds)); }

// Text that is not a number reads as 0, so such an id or escalation_level counts as 0 (no step).
long long number(const std::string& text) {
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// The column order must match the SELECT of rowsOfKinds: id, at, kind, text, customer, station,
// acknowledged_at, acknowledged_by, outcome, escalation_level.
LadderRow ladderRow(const std::vector<std::string>& c) {
    return {number(c.at(0)), c.at(1), c.at(2), c.at(3), c.at(4),
            c.at(5),         c.at(6), c.at(7), c.at(8), number(c.at(9))};
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

}  // namespace

EscalationLadder::EscalationLadder(EscalationSettings settings, std::string station,
                                   Channels channels)
    : settings_(std::move(settings)),
      station_(std::move(station)),
      channels_(std::move(channels)) {}

void EscalationLadder::pass(JournalStore& store) {
    // With no covered kinds there is nothing to select, so the pass returns before any query.
    if (!settings_.on || settings_.kinds.empty()) return;
    const std::int64_t now = unixSecondsAsUtc(Clock::instance().now());
    // Rows newer than the sooner delay cannot be due yet, but a group's later rows may be up to
    // kSameAlarmSeconds after its head, so the upper bound is moved 60 s later to keep groups
    // whole. Example: after1 = 5, now 12:00:00 gives ?2 = 11:56:00.
    const int soonest = std::min(settings_.after1Minutes, settings_.after2Minutes);
    std::vector<std::string> params{timeText(now - kLookBackSeconds),
                                    timeText(now - soonest * 60LL + kSameAlarmSeconds)};
    params.insert(params.end(), settings_.kinds.begin(), settings_.kinds.end());
    std::vector<LadderRow> rows;
    // The parameters are ?1 and ?2, the time window, then the kinds from ?3 on, matching the
    // placeholders rowsOfKinds writes.
    for (const auto& r : store.select(escalation_sql::rowsOfKinds(settings_.kinds.size()), params))
        rows.push_back(ladderRow(r));
    for (const AlarmGroup& group : groupAlarms(rows)) {
        if (group.echoed()) continue;
        if (const LadderRow* acknowledged = group.acknowledged()) {
            // Acknowledged before any step was taken: the ladder just stops, with no echo.
            if (group.level() > 0) echo(store, group, *acknowledged);
            continue;
        }
        escalate(store, group, now);
    }
}

void EscalationLadder::escalate(JournalStore& store, const AlarmGroup& group, std::int64_t now) {
    // Age is counted from the group's head, its first row.
    const std::int64_t age = now - alarmSeconds(group.head().at);
    const long long minutes = age / 60;
    // Both checks run in the same pass, so a group already past after2 that never had step 1 gets
    // step 1 and then step 2. level() reads this pass's rows; claimStep's SQL rejects a step
    // another station has claimed meanwhile.
    if (age >= settings_.after1Minutes * 60LL && group.level() < 1 && channels_.groupChat)
        takeStep(store, group, 1, minutes);
    if (age >= settings_.after2Minutes * 60LL && group.level() < 2 && !settings_.sms2.empty() &&
        channels_.sms)
        takeStep(store, group, 2, minutes);
}

void EscalationLadder::takeStep(JournalStore& store, const AlarmGroup& group, int step,
                                long long minutes) {
    const LadderRow& alarm = group.head();
    const std::string text = "未确认 " + std::to_string(minutes) + " 分钟:" + alarm.text;
    const std::string note =
        step == 1 ? "群消息 @" + joined(settings_.mention1) : "短信 " + settings_.sms2;
    std::optional<std::string> action;
    // The claim and the action row share one transaction. execute returning anything but 1 means
    // another station claimed the step, or the group was acknowledged, and action stays unset.
    store.transaction([&] {
        if (store.execute(escalation_sql::claimStep(group.ids()),
                          {std::to_string(step), std::to_string(alarm.id)}) != 1)
            return;
        const auto added = store.select(
            escalation_sql::kAddAction,
            {std::to_string(alarm.id), formatDateTime(Clock::instance().now()), station_, note});
        // An empty RETURNING result still sets action (to an empty id), so the step goes ahead.
        action = added.empty() || added.front().empty() ? std::string() : added.front().front();
    });
    if (!action) return;
    if (channels_.log)
        channels_.log(text + (step == 1 ? " (已提醒群聊)" : " (短信 " + settings_.sms2 + ")"));
    if (step == 1) {
        tellGroupChat(alarm, text, settings_.mention1);
        return;
    }
    // sms is set here: escalate reaches step 2 only when channels_.sms is non-empty.
    const std::string fault = channels_.sms(settings_.sms2, text);
    // The outcome of the send is written after the transaction, to the action row created with the
    // claim.
    store.execute(escalation_sql::kSetActionNote,
                  {note + (fault.empty() ? ": sent" : ": failed: " + fault), *action});
}

void EscalationLadder::echo(JournalStore& store, const AlarmGroup& group,
                            const LadderRow& acknowledged) {
    // This is the row holding the highest step, which kClaimEcho can flip. Negating it makes
    // echoed() true for the group, so later passes skip it.
    const auto reached =
        std::max_element(group.rows.begin(), group.rows.end(),
                         [](const LadderRow& a, const LadderRow& b) { return a.level < b.level; });
    // A station without group chats leaves the echo to one with them.
    if (!channels_.groupChat) return;
    // Only the station whose UPDATE flips the sign sends the echo.
    if (store.execute(escalation_sql::kClaimEcho, {std::to_string(reached->id)}) != 1) return;
    std::string text = "已确认:" + acknowledged.text + " by " + acknowledged.acknowledgedBy;
    if (!acknowledged.outcome.empty()) text += " (" + acknowledged.outcome + ")";
    tellGroupChat(group.head(), text, {});
}

void EscalationLadder::tellGroupChat(const LadderRow& alarm, const std::string& text,
                                     std::vector<std::string> mention) {
    // The chat message takes its kind and customer from the group's head row.
    AlarmEvent event = makeAlarm(alarm.kind, text, alarm.customer);
    event.mention = std::move(mention);
    channels_.groupChat->raise(event);
}

}  // namespace vantrell
