/*
 * Merges the alarm rows that several stations raised for one event into groups, and answers
 * questions about a group's escalation state. groupAlarms walks the rows oldest first. For each
 * kind, customer and text it keeps the indexes of the groups whose head is still within
 * kSameAlarmSeconds. A row joins the first such group that lacks its station, or else starts a new
 * one.
 */
#include "core/escalation/alarm_groups.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "core/base/clock.h"

namespace vantrell {
namespace {

bool hasStation(const AlarmGroup& g, const std::string& station) {
    return std::any_of(g.rows.begin(), g.rows.end(),
                       [&station](const LadderRow& r) { return r.station == station; });
}

}  // namespace

std::int64_t alarmSeconds(const std::string& at) {
    const auto t = parseDateTime(at);
    // A malformed time gives 0, so against it any well-formed time looks decades later.
    return t ? unixSecondsAsUtc(*t) : 0;
}

long long AlarmGroup::level() const {
    long long most = 0;
    // Starting from 0 makes a group whose only stepped row was echoed (negative) report 0.
    for (const auto& r : rows) most = std::max(most, r.level);
    return most;
}

bool AlarmGroup::echoed() const {
    // kClaimEcho negates the level of one row, so a single negative row marks the whole group.
    return std::any_of(rows.begin(), rows.end(), [](const LadderRow& r) { return r.level < 0; });
}

const LadderRow* AlarmGroup::acknowledged() const {
    const LadderRow* first = nullptr;
    // The fixed "yyyy-mm-dd hh:nn:ss" format makes text order match time order; on a tie the
    // earlier row stays first.
    for (const auto& r : rows)
        if (!r.acknowledgedAt.empty() && (!first || r.acknowledgedAt < first->acknowledgedAt))
            first = &r;
    return first;
}

std::vector<long long> AlarmGroup::ids() const {
    std::vector<long long> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(r.id);
    return out;
}

std::vector<AlarmGroup> groupAlarms(const std::vector<LadderRow>& rows) {
    std::vector<AlarmGroup> groups;
    using Key = std::tuple<std::string, std::string, std::string>;
    // The groups of each key that may still take a row, by index into groups.
    std::map<Key, std::vector<std::size_t>> open;
    for (const auto& row : rows) {
        const std::int64_t at = alarmSeconds(row.at);
        auto& candidates = open[Key{row.kind, row.customer, row.text}];
        // Rows come oldest first, so a group too old for this row is too old for every later one
        // and is dropped for good. Example: a head at 10:00:00 and a row at 10:01:01 are 61 s
        // apart, more than 60, so that group is removed.
        std::erase_if(candidates, [&](std::size_t g) {
            return at - alarmSeconds(groups[g].head().at) > kSameAlarmSeconds;
        });
        // A station raising the same alarm twice within the minute cannot join a group that
        // already has its row, so its second row goes to another candidate or starts a new group.
        const auto joined = std::find_if(candidates.begin(), candidates.end(), [&](std::size_t g) {
            return !hasStation(groups[g], row.station);
        });
        if (joined != candidates.end()) {
            groups[*joined].rows.push_back(row);
            continue;
        }
        // groups.size() taken before the push is the index the new group gets.
        candidates.push_back(groups.size());
        groups.push_back({{row}});
    }
    return groups;
}

}  // namespace vantrell
