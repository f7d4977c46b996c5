#include "core/journal/journal_sql.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "core/base/clock.h"
#include "core/journal/journal_store.h"

namespace vantrell::journal_sql {

std::vector<std::vector<std::string>> migrations(const std::string& idColumn,
                                                 const std::string& keyedTable) {
    return {
        // 1: the alarms as first kept.
        {"CREATE TABLE alarms (id " + idColumn +
             ", at TEXT NOT NULL, kind TEXT NOT NULL, text TEXT NOT NULL, "
             "customer TEXT NOT NULL DEFAULT '', sms TEXT NOT NULL DEFAULT '', "
             "sms_result TEXT NOT NULL DEFAULT '', acknowledged_at TEXT NOT NULL DEFAULT '', "
             "acknowledged_by TEXT NOT NULL DEFAULT '')",
         "CREATE INDEX alarms_at ON alarms (at)"},
        // 2: episodes of the repeating alarms.
        {"ALTER TABLE alarms ADD COLUMN last_at TEXT NOT NULL DEFAULT ''",
         "ALTER TABLE alarms ADD COLUMN count INTEGER NOT NULL DEFAULT 1"},
        // 3: the monitor that raised the alarm, for desks sharing one journal.
        {"ALTER TABLE alarms ADD COLUMN station TEXT NOT NULL DEFAULT ''"},
        // 4: the figures of the monitoring page, one row a minute.
        {"CREATE TABLE samples (at TEXT PRIMARY KEY, price DOUBLE PRECISION, "
         "high DOUBLE PRECISION, low DOUBLE PRECISION, zero_level DOUBLE PRECISION, "
         "point_value DOUBLE PRECISION, total_pl DOUBLE PRECISION, "
         "floating_pl DOUBLE PRECISION, online DOUBLE PRECISION, funds DOUBLE PRECISION)" +
         keyedTable},
        // 5: the outcome of the alarm's webhook sends.
        {"ALTER TABLE alarms ADD COLUMN webhook_result TEXT NOT NULL DEFAULT ''"},
        // 6: each alarm event's key, so a retried write adds no second row (NULL before).
        {"ALTER TABLE alarms ADD COLUMN event_key TEXT",
         "CREATE UNIQUE INDEX alarms_event_key ON alarms (event_key)"},
        // 7: each monitor's heartbeat, so the others notice one that went silent.
        {"CREATE TABLE stations (station TEXT PRIMARY KEY, last_seen TEXT NOT NULL, "
         "last_seen_utc BIGINT NOT NULL DEFAULT 0, version TEXT NOT NULL DEFAULT '', "
         "state TEXT NOT NULL)" +
         keyedTable},
        // 8: the places of IP addresses, so a restart and the other monitors of a desk need
        // not ask the IP service again (looked_up_utc judges the entry's age).
        {"CREATE TABLE ip_places (address TEXT PRIMARY KEY, place TEXT NOT NULL, "
         "looked_up TEXT NOT NULL, looked_up_utc BIGINT NOT NULL DEFAULT 0)" +
         keyedTable},
        // 9: handling of an alarm: its current outcome and note, the escalation step reached,
        // every action taken on it, and the changes made to the settings in the window.
        {"ALTER TABLE alarms ADD COLUMN outcome TEXT NOT NULL DEFAULT ''",
         "ALTER TABLE alarms ADD COLUMN note TEXT NOT NULL DEFAULT ''",
         "ALTER TABLE alarms ADD COLUMN escalation_level INTEGER NOT NULL DEFAULT 0",
         "CREATE TABLE alarm_actions (id " + idColumn +
             ", alarm_id BIGINT NOT NULL, at TEXT NOT NULL, done_by TEXT NOT NULL DEFAULT '', "
             "station TEXT NOT NULL DEFAULT '', action TEXT NOT NULL, "
             "outcome TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '')",
         "CREATE INDEX alarm_actions_alarm ON alarm_actions (alarm_id)",
         "CREATE TABLE changes (id " + idColumn +
             ", at TEXT NOT NULL, done_by TEXT NOT NULL DEFAULT '', "
             "station TEXT NOT NULL DEFAULT '', section TEXT NOT NULL, "
             "setting TEXT NOT NULL, old_value TEXT NOT NULL DEFAULT '', "
             "new_value TEXT NOT NULL DEFAULT '')",
         "CREATE INDEX changes_at ON changes (at)"},
    };
}

Query rows(const JournalFilter& filter) {
    Query q;
    q.sql = std::string("SELECT ") + kColumns + " FROM alarms WHERE 1 = 1";
    auto param = [&q](std::string value) {
        q.params.push_back(std::move(value));
        return "?" + std::to_string(q.params.size());
    };
    if (!filter.kind.empty()) q.sql += " AND kind = " + param(filter.kind);
    if (!filter.day.empty()) {
        q.sql += " AND at >= " + param(filter.day);
        q.sql += " AND at < " + param(nextDay(filter.day));
    }
    if (!filter.since.empty()) q.sql += " AND at >= " + param(filter.since);
    q.sql += " ORDER BY id DESC";
    if (filter.limit > 0) q.sql += " LIMIT " + std::to_string(filter.limit);
    return q;
}

std::string nextDay(const std::string& day) { return addDays(day, 1); }

std::string addDays(const std::string& day, int days) {
    LocalDateTime t;
    if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2d-%2d", &t.year, &t.month, &t.day) != 3)
        throw std::invalid_argument("not a day (yyyy-mm-dd): " + day);
    using namespace std::chrono;
    const year_month_day d{sys_days{year{t.year} / t.month / t.day} + std::chrono::days{days}};
    return formatDate({static_cast<int>(d.year()),
                       static_cast<int>(static_cast<unsigned>(d.month())),
                       static_cast<int>(static_cast<unsigned>(d.day()))});
}

void migrate(const std::function<void(const std::string&)>& exec, int from,
             const std::string& idColumn, const std::string& keyedTable) {
    const auto steps = migrations(idColumn, keyedTable);
    for (int v = from; v < static_cast<int>(steps.size()); ++v)
        for (const auto& sql : steps[static_cast<std::size_t>(v)]) exec(sql);
    if (from < kJournalSchemaVersion) {
        exec("DELETE FROM schema_version");
        exec("INSERT INTO schema_version (version) VALUES (" +
             std::to_string(kJournalSchemaVersion) + ")");
    }
}

}  // namespace vantrell::journal_sql
