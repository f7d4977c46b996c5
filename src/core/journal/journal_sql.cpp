/*
 * Builds the alarm journal's SQL as text plus parameters. It covers the schema's numbered
 * migrations, the filtered alarm query, the pair of statements for an action on an alarm, and the
 * queries for actions and settings changes. Parameters are numbered ?1, ?2… in the order they are
 * pushed, so a Query's params line up with its placeholders. Day arithmetic works on "yyyy-mm-dd"
 * text with std::chrono calendar types. migrate runs the migrations after a given version through
 * a caller's exec, then records the schema version.
 */
#include "core/journal/journal_sql.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "core/base/clock.h"
#include "core/journal/journal_store.h"

namespace vantrell::journal_sql {

std::vector<std::vector<std::string>> migrations(const std::string& idColumn,
                                                 const std::string& keyedTable) {
    // Index i of the outer list is migration i+1, and each inner list runs in order. New steps
    // must be appended, since migrate picks them by index. idColumn and keyedTable come in as text
    // from the caller and are pasted into the statements.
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
        // 10: the people who may sign in to the desk console, with their Argon2id hashes.
        {"CREATE TABLE users (name TEXT PRIMARY KEY, role TEXT NOT NULL, "
         "password_hash TEXT NOT NULL, created_at TEXT NOT NULL, changed_at TEXT NOT NULL)" +
         keyedTable},
        // 11: silences, which a desk shares, and the silence that kept an alarm quiet (0 for
        // none).
        {"CREATE TABLE silences (id " + idColumn +
             ", kind TEXT NOT NULL DEFAULT '', customer TEXT NOT NULL DEFAULT '', "
             "ip TEXT NOT NULL DEFAULT '', starts_at TEXT NOT NULL DEFAULT '', "
             "ends_at TEXT NOT NULL DEFAULT '', weekdays TEXT NOT NULL DEFAULT '', "
             "daily_from TEXT NOT NULL DEFAULT '', daily_to TEXT NOT NULL DEFAULT '', "
             "reason TEXT NOT NULL CHECK (reason <> ''), created_by TEXT NOT NULL DEFAULT '', "
             "station TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, "
             "ended_at TEXT NOT NULL DEFAULT '', told_start TEXT NOT NULL DEFAULT '', "
             "told_end TEXT NOT NULL DEFAULT '', told_reminder TEXT NOT NULL DEFAULT '', "
             "told_holding TEXT NOT NULL DEFAULT '')",
         "ALTER TABLE alarms ADD COLUMN silenced_by BIGINT NOT NULL DEFAULT 0"},
    };
}

Query rows(const JournalFilter& filter) {
    Query q;
    q.sql = std::string("SELECT ") + kColumns + " FROM alarms WHERE 1 = 1";
    // Each value gets the next placeholder: the first call returns ?1, the third ?3.
    auto param = [&q](std::string value) {
        q.params.push_back(std::move(value));
        return "?" + std::to_string(q.params.size());
    };
    if (!filter.kinds.empty()) {
        std::string in;
        // Example: kinds {"A","B"} with since set gives "kind IN (?1, ?2) AND at >= ?3".
        for (const auto& k : filter.kinds) in += (in.empty() ? "" : ", ") + param(k);
        q.sql += " AND kind IN (" + in + ")";
    }
    if (!filter.day.empty()) {
        // at is "yyyy-mm-dd hh:nn:ss" text, so comparing it with a bare day works. Every time on
        // that day sorts at or after the day and before the next day's.
        q.sql += " AND at >= " + param(filter.day);
        q.sql += " AND at < " + param(nextDay(filter.day));
    }
    if (!filter.since.empty()) q.sql += " AND at >= " + param(filter.since);
    switch (filter.state) {
        case AlarmState::Any:
            break;
        case AlarmState::Unacknowledged:
            q.sql += " AND acknowledged_at = ''";
            break;
        case AlarmState::Acknowledged:
            q.sql += " AND acknowledged_at <> ''";
            break;
        case AlarmState::Suspicious:
            // Suspicious needs both an acknowledgment and that outcome. A row unacknowledged after
            // being marked suspicious has its outcome cleared, so it no longer matches.
            q.sql += " AND acknowledged_at <> '' AND outcome = " + param(kOutcomeSuspicious);
            break;
    }
    // Newest first by id, so with a limit the newest rows are the ones kept.
    q.sql += " ORDER BY id DESC";
    if (filter.limit > 0) q.sql += " LIMIT " + std::to_string(filter.limit);
    return q;
}

Handling handling(const AlarmAction& a, long long alarmId) {
    const std::string id = std::to_string(alarmId);
    Handling h;
    // Acknowledging updates only a row not yet acknowledged, so a second acknowledgment leaves the
    // first one's time, person and outcome in place.
    if (a.action == kActionAcknowledge) {
        h.change = {
            "UPDATE alarms SET acknowledged_at = ?1, acknowledged_by = ?2, outcome = ?3, "
            "note = ?4 WHERE id = ?5 AND acknowledged_at = ''",
            {a.at, a.by, a.outcome, a.note, id}};
    } else if (a.action == kActionUnacknowledge) {
        // Unacknowledging clears the acknowledgment and the outcome but sets the note, and it
        // touches only an acknowledged row.
        h.change = {
            "UPDATE alarms SET acknowledged_at = '', acknowledged_by = '', outcome = '', "
            "note = ?1 WHERE id = ?2 AND acknowledged_at <> ''",
            {a.note, id}};
    } else {
        // Any other action only replaces the row's note.
        h.change = {"UPDATE alarms SET note = ?1 WHERE id = ?2", {a.note, id}};
    }
    // The action is recorded whatever the update changed, with its outcome and note as given.
    h.record = {
        "INSERT INTO alarm_actions (alarm_id, at, done_by, station, action, outcome, "
        "note) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        {id, a.at, a.by, a.station, a.action, a.outcome, a.note}};
    return h;
}

Query actions(long long alarmId, const std::string& since) {
    Query q{std::string("SELECT ") + kActionColumns + " FROM alarm_actions", {}};
    // A non-zero alarm id takes precedence over since, and with both unset every action is
    // returned. Actions sort by id, the order in which they were taken.
    if (alarmId != 0) {
        q.sql += " WHERE alarm_id = ?1";
        q.params.push_back(std::to_string(alarmId));
    } else if (!since.empty()) {
        // since filters by the alarm's time, not the action's, so an action taken on an older
        // alarm is left out even when it is recent.
        q.sql += " WHERE alarm_id IN (SELECT id FROM alarms WHERE at >= ?1)";
        q.params.push_back(since);
    }
    q.sql += " ORDER BY id";
    return q;
}

Query changes(const std::string& day) {
    Query q{
        "SELECT id, at, done_by, station, section, setting, old_value, new_value "
        "FROM changes",
        {}};
    if (!day.empty()) {
        // This is the same half-open day range as rows uses: at or after day, and before the next
        // day.
        q.sql += " WHERE at >= ?1 AND at < ?2";
        q.params = {day, nextDay(day)};
    }
    q.sql += " ORDER BY id DESC";
    return q;
}

std::string nextDay(const std::string& day) { return addDays(day, 1); }

std::string addDays(const std::string& day, int days) {
    LocalDateTime t;
    // Anything other than ten characters parsing as three numbers is refused. The fixed length
    // rejects a trailing time such as "yyyy-mm-dd hh:nn".
    if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2d-%2d", &t.year, &t.month, &t.day) != 3)
        throw std::invalid_argument("not a day (yyyy-mm-dd): " + day);
    using namespace std::chrono;
    // Adding days to sys_days carries across month and year ends, and negative days count back.
    const year_month_day d{sys_days{year{t.year} / t.month / t.day} + std::chrono::days{days}};
    return formatDate({static_cast<int>(d.year()),
                       static_cast<int>(static_cast<unsigned>(d.month())),
                       static_cast<int>(static_cast<unsigned>(d.day()))});
}

void migrate(const std::function<void(const std::string&)>& exec, int from,
             const std::string& idColumn, const std::string& keyedTable) {
    const auto steps = migrations(idColumn, keyedTable);
    // from is the version already present: from = 3 runs steps 3 onward, which are migrations 4
    // and later, while from 0 builds the whole schema.
    for (int v = from; v < static_cast<int>(steps.size()); ++v)
        for (const auto& sql : steps[static_cast<std::size_t>(v)]) exec(sql);
    // The version row is replaced only when from is below kJournalSchemaVersion, so an up-to-date
    // journal's row is left untouched.
    if (from < kJournalSchemaVersion) {
        exec("DELETE FROM schema_version");
        exec("INSERT INTO schema_version (version) VALUES (" +
             std::to_string(kJournalSchemaVersion) + ")");
    }
}

}  // namespace vantrell::journal_sql
