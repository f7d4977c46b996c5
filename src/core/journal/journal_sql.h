#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/journal/alarm_action.h"
#include "core/journal/journal_row.h"

namespace vantrell {

// The SQL both backends share. Placeholders are written "?N" (1-based) and turned into each
// backend's own form by the backend ("?N" in SQLite, "$N" in PostgreSQL).
namespace journal_sql {

// Statements of each schema version after the first, in order: migrations[v - 1] takes the
// schema from version v - 1 to v. idColumn is the backend's auto-increment key definition;
// keyedTable ends the definition of a table stored in the order of its text key (SQLite's
// " WITHOUT ROWID", which reads a day of samples without a lookup per row).
std::vector<std::vector<std::string>> migrations(const std::string& idColumn,
                                                 const std::string& keyedTable = "");
// Brings a schema at version `from` to the current one through `exec`, inside the caller's
// transaction, and records the new version.
void migrate(const std::function<void(const std::string&)>& exec, int from,
             const std::string& idColumn, const std::string& keyedTable = "");

inline constexpr const char* kColumns =
    "id, at, kind, text, customer, sms, sms_result, acknowledged_at, acknowledged_by, "
    "last_at, count, station, webhook_result, outcome, note, silenced_by";

// A row whose event key (?10, empty for none) is in the table already is not added again.
inline constexpr const char* kInsert =
    "INSERT INTO alarms (at, kind, text, customer, sms, sms_result, last_at, count, station, "
    "event_key, silenced_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, NULLIF(?10, ''), ?11) "
    "ON CONFLICT (event_key) DO NOTHING";
inline constexpr const char* kAlarmOfEvent = "SELECT id FROM alarms WHERE event_key = ?1";
inline constexpr const char* kRepeat = "UPDATE alarms SET last_at = ?1, count = ?2 WHERE id = ?3";
// Appends one webhook's outcome to the row's unless it is there already (a retried write):
// ?1 the outcome, ?2 the row.
inline constexpr const char* kAddWebhookResult =
    "UPDATE alarms SET webhook_result = CASE WHEN webhook_result = '' THEN CAST(?1 AS TEXT) "
    "ELSE webhook_result || '; ' || CAST(?1 AS TEXT) END WHERE id = ?2 "
    "AND length(replace('; ' || webhook_result || '; ', '; ' || CAST(?1 AS TEXT) || '; ', '')) "
    "= length('; ' || webhook_result || '; ')";
// One station's rows raised before a day: ?1 the day, ?2 the station.
inline constexpr const char* kPrune = "DELETE FROM alarms WHERE at < ?1 AND station = ?2";
// Every station's rows, and the samples they share, before a day: ?1 the day.
inline constexpr const char* kPruneAll = "DELETE FROM alarms WHERE at < ?1";
inline constexpr const char* kPruneSamples = "DELETE FROM samples WHERE at < ?1";
// The actions whose alarm was pruned.
inline constexpr const char* kPruneActions =
    "DELETE FROM alarm_actions WHERE alarm_id NOT IN (SELECT id FROM alarms)";

// One sample a minute: a second write of the same minute (a restart) fills in the figures it
// knows and keeps the others.
inline constexpr const char* kPutSample =
    "INSERT INTO samples (at, price, high, low, zero_level, point_value, total_pl, floating_pl, "
    "online, funds) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (at) DO UPDATE "
    "SET price = coalesce(excluded.price, samples.price), "
    "high = coalesce(excluded.high, samples.high), low = coalesce(excluded.low, samples.low), "
    "zero_level = coalesce(excluded.zero_level, samples.zero_level), "
    "point_value = coalesce(excluded.point_value, samples.point_value), "
    "total_pl = coalesce(excluded.total_pl, samples.total_pl), "
    "floating_pl = coalesce(excluded.floating_pl, samples.floating_pl), "
    "online = coalesce(excluded.online, samples.online), "
    "funds = coalesce(excluded.funds, samples.funds)";
// The samples of one day, oldest first: ?1 the day, ?2 the next day.
inline constexpr const char* kSamplesOn =
    "SELECT at, price, high, low, zero_level, point_value, total_pl, floating_pl, online, funds "
    "FROM samples WHERE at >= ?1 AND at < ?2 ORDER BY at";
inline constexpr const char* kUnacknowledgedOn =
    "SELECT count(*) FROM alarms WHERE at >= ?1 AND at < ?2 AND acknowledged_at = ''";
inline constexpr const char* kChangeStamp =
    "SELECT count(*), coalesce(max(id), 0), coalesce(sum(count), 0), "
    "count(NULLIF(acknowledged_at, '')), coalesce(sum(length(webhook_result)), 0), "
    "(SELECT coalesce(max(id), 0) FROM alarm_actions) FROM alarms";
inline constexpr int kChangeStampFields = 6;

// A station's heartbeat: ?1 station, ?2 last_seen, ?3 last_seen_utc, ?4 version, ?5 state.
inline constexpr const char* kHeartbeat =
    "INSERT INTO stations (station, last_seen, last_seen_utc, version, state) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (station) DO UPDATE "
    "SET last_seen = excluded.last_seen, last_seen_utc = excluded.last_seen_utc, "
    "version = excluded.version, state = excluded.state";
inline constexpr const char* kStations =
    "SELECT station, last_seen, last_seen_utc, version, state FROM stations ORDER BY station";

// An address's place, the newest lookup replacing an older one: ?1 address, ?2 place,
// ?3 looked_up, ?4 looked_up_utc.
inline constexpr const char* kPutIpPlace =
    "INSERT INTO ip_places (address, place, looked_up, looked_up_utc) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (address) DO UPDATE SET place = excluded.place, "
    "looked_up = excluded.looked_up, looked_up_utc = excluded.looked_up_utc";
// The places looked up at or after ?1 (seconds since 1970 UTC).
inline constexpr const char* kIpPlacesSince =
    "SELECT address, place, looked_up, looked_up_utc FROM ip_places WHERE looked_up_utc >= ?1";

// A select of the filter's rows, newest first, with its parameters in placeholder order.
struct Query {
    std::string sql;
    std::vector<std::string> params;
};
Query rows(const JournalFilter& filter);

// A person's action on one alarm: `change` updates the alarms row when the action applies to
// it (an acknowledgment to an unacknowledged row, an undo to an acknowledged one, a note to
// any); `record`, run only when it did, adds the action's row to alarm_actions.
struct Handling {
    Query change;
    Query record;
};
Handling handling(const AlarmAction& action, long long alarmId);

inline constexpr const char* kActionColumns =
    "id, alarm_id, at, done_by, station, action, outcome, note";
// The actions on one alarm (alarmId not 0), or on the alarms raised since the day (empty:
// all), in the order taken.
Query actions(long long alarmId, const std::string& since);

// A change to the settings: ?1 at, ?2 by, ?3 station, ?4 section, ?5 setting, ?6 old, ?7 new.
inline constexpr const char* kAddChange =
    "INSERT INTO changes (at, done_by, station, section, setting, old_value, new_value) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// The changes made on the day (empty: all), newest first.
Query changes(const std::string& day);

// The day after "yyyy-mm-dd", for half-open day ranges.
std::string nextDay(const std::string& day);
// The day that many days after (or before, when negative) "yyyy-mm-dd".
std::string addDays(const std::string& day, int days);

}  // namespace journal_sql
}  // namespace vantrell
