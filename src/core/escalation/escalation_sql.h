#pragma once

#include <string>
#include <vector>

namespace vantrell::escalation_sql {

// The statements of the escalation, in the journal's shared SQL ("?N" placeholders).

// The alarm rows of the kinds raised from ?1 to ?2 ("yyyy-mm-dd hh:nn:ss") that no silence
// kept quiet, oldest first; the kinds are the parameters from ?3 on.
std::string rowsOfKinds(std::size_t kinds);

// Claims step ?1 of the alarm row ?2: only one monitor's claim changes the row, and none
// once an alarm of its group (the rows `group`, ids from the journal) is acknowledged.
std::string claimStep(const std::vector<long long>& group);

// Claims the echo of the acknowledgment of the alarm row ?1 that the ladder reached.
inline constexpr const char* kClaimEcho =
    "UPDATE alarms SET escalation_level = -escalation_level WHERE id = ?1 "
    "AND escalation_level > 0";

// The action row of a step: ?1 alarm, ?2 at, ?3 station, ?4 note; returns its id.
inline constexpr const char* kAddAction =
    "INSERT INTO alarm_actions (alarm_id, at, done_by, station, action, outcome, note) "
    "VALUES (?1, ?2, '', ?3, 'escalate', '', ?4) RETURNING id";
// ?1 the note of action ?2.
inline constexpr const char* kSetActionNote = "UPDATE alarm_actions SET note = ?1 WHERE id = ?2";

}  // namespace vantrell::escalation_sql
