/*
 * Builds the two escalation statements whose text depends on their input. One is the alarm query,
 * with a placeholder for each covered kind; the other is the step claim, with the group's ids
 * written into its text.
 */
#include "core/escalation/escalation_sql.h"

namespace vantrell::escalation_sql {

std::string rowsOfKinds(std::size_t kinds) {
    std::string sql =
        "SELECT id, at, kind, text, customer, station, acknowledged_at, acknowledged_by, "
        "outcome, escalation_level FROM alarms WHERE at >= ?1 AND at <= ?2 AND silenced_by = 0 "
        "AND kind IN (";
    // Numbering starts at ?3 because ?1 and ?2 are the time bounds; two kinds give "IN (?3, ?4)".
    for (std::size_t i = 0; i < kinds; ++i) sql += (i == 0 ? "?" : ", ?") + std::to_string(i + 3);
    return sql + ") ORDER BY at, id";
}

std::string claimStep(const std::vector<long long>& group) {
    std::string ids;
    for (const long long id : group) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    // escalation_level >= 0 keeps an echoed row from being claimed again. escalation_level < ?1
    // makes a second claim of the same step change no row, so execute returns 0 for the station
    // that comes later.
    return "UPDATE alarms SET escalation_level = ?1 WHERE id = ?2 AND escalation_level >= 0 "
           "AND escalation_level < ?1 AND acknowledged_at = '' AND NOT EXISTS (SELECT 1 FROM "
           "alarms g WHERE g.id IN (" +
           ids + ") AND g.acknowledged_at <> '')";
}

}  // namespace vantrell::escalation_sql
