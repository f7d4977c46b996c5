#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/journal/pg_store.h"
#include "core/journal/sqlite_store.h"
#include "support/pg_journal_fixture.h"
#include "support/temp_dir.h"

namespace vantrell::testing {

// One of the journal's databases.
struct Backend {
    const char* what;
    bool postgres;  // else a SQLite file
};
inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.what; }

// Each case on both backends, which share the SQL: the test PostgreSQL server's database of
// the test, or a SQLite file in a temporary folder.
class BothJournals : public PgJournal, public ::testing::WithParamInterface<Backend> {
  protected:
    std::unique_ptr<JournalStore> open() {
        if (GetParam().postgres) return std::make_unique<PgStore>(location.target);
        return std::make_unique<SqliteStore>(dir.path() / "journal.sqlite");
    }
    static void exec(JournalStore& store, const std::string& sql) {
        if (auto* pg = dynamic_cast<PgStore*>(&store))
            pg->exec(sql);
        else
            dynamic_cast<SqliteStore&>(store).exec(sql);
    }
    // Takes a journal of the current schema back to an older version, as that version left it.
    static void rollBackTo(JournalStore& store, int version) {
        // What each version added, undone latest first.
        static const std::vector<std::vector<std::string>> undo = {
            {},
            {"ALTER TABLE alarms DROP COLUMN count", "ALTER TABLE alarms DROP COLUMN last_at"},
            {"ALTER TABLE alarms DROP COLUMN station"},
            {"DROP TABLE samples"},
            {"ALTER TABLE alarms DROP COLUMN webhook_result"},
            {"DROP INDEX alarms_event_key", "ALTER TABLE alarms DROP COLUMN event_key"},
            {"DROP TABLE stations"},
            {"DROP TABLE ip_places"},
            {"DROP TABLE changes", "DROP TABLE alarm_actions",
             "ALTER TABLE alarms DROP COLUMN escalation_level",
             "ALTER TABLE alarms DROP COLUMN note", "ALTER TABLE alarms DROP COLUMN outcome"},
            {"DROP TABLE users"},
            {"ALTER TABLE alarms DROP COLUMN silenced_by", "DROP TABLE silences"},
        };
        static_assert(kJournalSchemaVersion == 11, "say here what the new version added");
        for (int v = kJournalSchemaVersion; v > version; --v)
            for (const auto& sql : undo[static_cast<std::size_t>(v - 1)]) exec(store, sql);
        exec(store, "UPDATE schema_version SET version = " + std::to_string(version));
    }

    TempDir dir{"vantrell-journal-backend"};
};

inline const auto kBothBackends =
    ::testing::Values(Backend{"PostgreSQL", true}, Backend{"SQLite", false});

}  // namespace vantrell::testing
