#include "core/journal/sqlite_store.h"

#include <gtest/gtest.h>

#include "support/sync_counting_vfs.h"
#include "support/temp_dir.h"

namespace vantrell::testing {
namespace {

// An alarm once written survives a power cut: each commit is flushed to the disk before the
// transaction returns, not only at the next checkpoint.
TEST(SqliteStore, EveryCommitReachesTheDiskBeforeItReturns) {
    TempDir dir("vantrell-sqlite-sync");
    SyncCountingVfs vfs;
    SqliteStore store(dir.path() / "journal.sqlite");
    const int before = vfs.walSyncs();
    constexpr int kCommits = 5;
    for (int i = 0; i < kCommits; ++i) {
        store.transaction([&] {
            JournalRow r;
            r.at = r.lastAt = "2024-03-01 10:00:0" + std::to_string(i);
            r.kind = "chicang";
            store.insert(r);
        });
    }
    EXPECT_GE(vfs.walSyncs() - before, kCommits);
}

// The writer calls close() from its destructor while its thread may still run a statement. A
// SQLite statement waits only the busy time-out, so the store leaves close() alone: the
// connection stays whole for that statement and closes with the store.
TEST(SqliteStore, CloseLeavesTheConnectionToTheStatementInFlight) {
    TempDir dir("vantrell-sqlite-close");
    SqliteStore store(dir.path() / "journal.sqlite");
    static_cast<JournalStore&>(store).close();
    EXPECT_EQ(store.schemaVersion(), kJournalSchemaVersion);
}

}  // namespace
}  // namespace vantrell::testing
