#pragma once

#include <memory>
#include <ostream>
#include <string>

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

    TempDir dir{"vantrell-journal-backend"};
};

inline const auto kBothBackends =
    ::testing::Values(Backend{"PostgreSQL", true}, Backend{"SQLite", false});

}  // namespace vantrell::testing
