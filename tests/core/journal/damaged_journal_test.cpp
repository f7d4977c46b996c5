#include "core/journal/damaged_journal.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/base/clock.h"
#include "core/journal/journal_location.h"
#include "core/journal/journal_start.h"
#include "core/journal/sqlite_store.h"
#include "core/settings/settings_store.h"
#include "support/journal_test_util.h"
#include "support/temp_dir.h"

namespace vantrell::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// An SQLite header whose page size and the rest are garbage: SQLite calls it no database.
const std::string kDamaged = std::string("SQLite format 3", 16) + std::string(8176, '\x5a');

// The main files set aside beside the journal (without their -wal and -shm).
std::vector<fs::path> keptAside(const fs::path& folder) {
    std::vector<fs::path> kept;
    for (const auto& f : fs::directory_iterator(folder)) {
        const std::string name = f.path().filename().string();
        if (name.starts_with("journal.sqlite.damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm"))
            kept.push_back(f.path());
    }
    return kept;
}

JournalRow rowOf(const std::string& station) {
    JournalRow r;
    r.at = r.lastAt = "2024-03-01 10:00:00";
    r.kind = "chicang";
    r.station = station;
    return r;
}

class DamagedJournal : public ::testing::Test {
  protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    fs::path file() const { return dir.path() / "journal.sqlite"; }

    FixedClock clock{{2024, 3, 1, 12, 0, 0}};
    TempDir dir{"vantrell-damaged"};
};

// The window opens the journal from three threads at once (the writer, the journal page and
// the charts), and monitors sharing the file each have a writer. Only a writer sets the damaged
// file aside, once; the others open the fresh journal or report the damage, and every row
// written goes into the fresh journal.
TEST_F(DamagedJournal, IsSetAsideOnceWhenConnectionsOpenItAtOnce) {
    const struct {
        const char* name;
        int writers;
        int readers;
        std::size_t keptAside;
    } cases[] = {
        {"readers alone leave it where it is", 0, 3, 0},
        {"the window's writer, journal page and charts", 1, 2, 1},
        {"the writers of monitors sharing the file, with readers", 3, 3, 1},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            TempDir folder("vantrell-damaged-race");
            const fs::path journal = folder.path() / "journal.sqlite";
            writeFile(journal, kDamaged);
            std::latch start(c.writers + c.readers);
            std::atomic<int> written{0}, damageReported{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < c.writers + c.readers; ++i) {
                const bool writer = i < c.writers;
                threads.emplace_back([&, writer, i] {
                    start.arrive_and_wait();
                    try {
                        auto store =
                            openJournal({false, journal, {}},
                                        writer ? JournalAccess::Writer : JournalAccess::Reader,
                                        [](const std::string&) {});
                        store->transaction(
                            [&] { store->insert(rowOf("conn" + std::to_string(i))); });
                        ++written;
                    } catch (const JournalCorrupt& e) {
                        if (writer) ADD_FAILURE() << e.what();
                        ++damageReported;
                    } catch (const std::exception& e) {
                        ADD_FAILURE() << (writer ? "writer: " : "reader: ") << e.what();
                    }
                });
            }
            for (auto& t : threads) t.join();

            const auto kept = keptAside(folder.path());
            ASSERT_EQ(kept.size(), c.keptAside);
            if (c.keptAside == 0) {
                EXPECT_EQ(readFile(journal), kDamaged);
                EXPECT_EQ(damageReported, c.readers);
                continue;
            }
            EXPECT_EQ(readFile(kept[0]), kDamaged) << "the damaged original survives";
            EXPECT_EQ(SqliteStore(journal).rows({}).size(),
                      static_cast<std::size_t>(written.load()))
                << "every row written is in the journal";
            EXPECT_GE(written, c.writers);
        }
    }
}

TEST_F(DamagedJournal, TakesAFreeNameAndNeverReplacesAnEarlierCopy) {
    writeFile(file(), kDamaged);
    openSqliteJournal(file(), [](const std::string&) {});
    const auto first = keptAside(dir.path());
    ASSERT_EQ(first.size(), 1u);
    writeFile(first[0], "the first copy");
    writeFile(file(), kDamaged);  // damaged again within the same second

    std::vector<std::string> notes;
    openSqliteJournal(file(), [&](const std::string& n) { notes.push_back(n); });

    EXPECT_EQ(readFile(first[0]), "the first copy");
    const auto kept = keptAside(dir.path());
    ASSERT_EQ(kept.size(), 2u);
    const fs::path second = kept[0] == first[0] ? kept[1] : kept[0];
    EXPECT_EQ(second, first[0].string() + "-2");
    EXPECT_EQ(readFile(second), kDamaged);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(second.string()), std::string::npos) << notes[0];
}

// A file that is not an SQLite database is never the journal's: every way of opening it
// refuses it and leaves it as it was, with nothing set aside or created beside it.
TEST_F(DamagedJournal, AFileThatIsNoDatabaseIsRefusedAndLeftAsItIs) {
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"a text file", "会议记录\nnotes of the morning meeting\n"},
        {"a text shorter than the SQLite header", "hi\n"},
        {"bytes of no known kind", std::string(8192, '\x5a')},
        {"an SQLite header with one byte changed", "SQLite format 4" + kDamaged.substr(15)},
    };
    const struct {
        const char* name;
        JournalAccess access;
    } ways[] = {
        {"writer", JournalAccess::Writer},
        {"reader", JournalAccess::Reader},
        {"export", JournalAccess::Export},
    };
    for (const auto& f : files) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(f.name) + " by the " + w.name);
            TempDir folder("vantrell-foreign");
            const fs::path notes = folder.path() / "notes.txt";
            writeFile(notes, f.content);
            std::vector<std::string> lines;
            try {
                openJournal({false, notes, {}}, w.access,
                            [&](const std::string& l) { lines.push_back(l); });
                ADD_FAILURE() << "opened";
            } catch (const JournalForeign& e) {
                EXPECT_EQ(std::string(e.what()),
                          "报警记录文件不是SQLite数据库,未作改动: " + notes.string());
            }
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(readFile(notes), f.content);
            EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1)
                << "nothing beside it";
        }
    }
}

TEST_F(DamagedJournal, AnEmptyFileBecomesANewJournal) {
    writeFile(file(), "");
    std::vector<std::string> notes;
    auto store = openSqliteJournal(file(), [&](const std::string& n) { notes.push_back(n); });
    store->transaction([&] { store->insert(rowOf("desk1")); });
    EXPECT_EQ(store->rows({}).size(), 1u);
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(keptAside(dir.path()).empty());
}

// Overwrites the pages of the alarms table and its indexes with garbage, leaving the header and
// the pages the opening reads intact: the damage shows only when a row is written.
void damageTheAlarmPages(const fs::path& journal) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(journal.c_str(), &db), SQLITE_OK);
    // A write of its own and a checkpoint: every page is in the file, and the running writer
    // reads the pages afresh at its next transaction.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::vector<int> pages;
    int pageSize = 0;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) pageSize = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE tbl_name = 'alarms'", -1, &s,
                       nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) pages.push_back(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    ASSERT_GT(pageSize, 0);
    ASSERT_GE(pages.size(), 2u) << "the table and its indexes";
    std::fstream f(journal, std::ios::in | std::ios::out | std::ios::binary);
    for (const int page : pages) {
        f.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
        f << std::string(static_cast<std::size_t>(pageSize), '\x5a');
    }
}

// Damage found while writing, after the journal opened well, is met like damage found at
// opening: the writer sets the file aside once and goes on in a fresh one with the rows it
// held. A page's connection opened before never writes into the file set aside.
TEST_F(DamagedJournal, DamageFoundWhileWritingSetsTheFileAsideAndKeepsTheRowsInHand) {
    SettingsStore settings(dir.path() / "config.ini");
    settings.set("journal", "station", "desk1");
    RecordingLogger logger;
    auto writer = startJournal(settings, {std::nullopt, dir.path()}, logger);
    ASSERT_NE(writer, nullptr);
    writer->raise(alarmAt("2024-03-01 10:00:00", "chicang", "before the damage"));
    ASSERT_TRUE(writer->flush(10s));
    auto page = journalConnector(settings, {std::nullopt, dir.path()}, logger)();
    ASSERT_EQ(page->rows({}).size(), 1u);

    damageTheAlarmPages(file());
    const std::string damaged = readFile(file());
    writer->raise(alarmAt("2024-03-01 10:01:00", "chicang", "in hand at the damage"));
    ASSERT_TRUE(logger.waitFor("报警记录文件已损坏(")) << "hang guard";
    ASSERT_TRUE(writer->flush(10s));
    writer->raise(alarmAt("2024-03-01 10:02:00", "chicang", "after"));
    ASSERT_TRUE(writer->flush(10s));

    EXPECT_THROW(page->acknowledge({1}, "2024-03-01 10:03:00", "值班"), JournalReplaced);
    EXPECT_THROW(page->rows({}), JournalReplaced);
    page.reset();  // closing it leaves the fresh journal's log alone

    const auto kept = keptAside(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), damaged);
    std::vector<std::string> texts;
    for (const auto& r : SqliteStore(file()).rows({})) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"after", "in hand at the damage"}));
    EXPECT_TRUE(logger.waitFor("报警记录写入已恢复"));
}

}  // namespace
}  // namespace vantrell::testing
