#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/journal/journal_row.h"

namespace vantrell {

// The SQL both backends share. Placeholders are written "?N" (1-based) and turned into each
// backend's own form by the backend ("?N" in SQLite, "$N" in PostgreSQL).
namespace journal_sql {

// Statements of each schema version after the first, in order: migrations[v - 1] takes the
// schema from version v - 1 to v. idColumn is the backend's auto-increment key definition.
std::vector<std::vector<std::string>> migrations(const std::string& idColumn);
// Brings a schema at version `from` to the current one through `exec`, inside the caller's
// transaction, and records the new version.
void migrate(const std::function<void(const std::string&)>& exec, int from,
             const std::string& idColumn);

inline constexpr const char* kColumns =
    "id, at, kind, text, customer, sms, sms_result, acknowledged_at, acknowledged_by, "
    "last_at, count, station";

inline constexpr const char* kInsert =
    "INSERT INTO alarms (at, kind, text, customer, sms, sms_result, last_at, count, station) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
inline constexpr const char* kRepeat =
    "UPDATE alarms SET last_at = ?1, count = count + ?2 WHERE id = ?3";
inline constexpr const char* kAcknowledge =
    "UPDATE alarms SET acknowledged_at = ?1, acknowledged_by = ?2 "
    "WHERE id = ?3 AND acknowledged_at = ''";
inline constexpr const char* kPrune = "DELETE FROM alarms WHERE at < ?1";
inline constexpr const char* kUnacknowledgedOn =
    "SELECT count(*) FROM alarms WHERE at >= ?1 AND at < ?2 AND acknowledged_at = ''";
inline constexpr const char* kChangeStamp =
    "SELECT count(*), coalesce(max(id), 0), coalesce(sum(count), 0), "
    "count(NULLIF(acknowledged_at, '')) FROM alarms";

// A select of the filter's rows, newest first, with its parameters in placeholder order.
struct Query {
    std::string sql;
    std::vector<std::string> params;
};
Query rows(const JournalFilter& filter);

// The day after "yyyy-mm-dd", for half-open day ranges.
std::string nextDay(const std::string& day);
// The day that many days after (or before, when negative) "yyyy-mm-dd".
std::string addDays(const std::string& day, int days);

}  // namespace journal_sql
}  // namespace vantrell
