#include "core/journal/journal_export.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/journal/sqlite_store.h"
#include "support/journal_test_util.h"
#include "support/temp_dir.h"

namespace vantrell::testing {
namespace {

namespace fs = std::filesystem;

void addAlarm(const fs::path& journal, const std::string& text) {
    SqliteStore store(journal);
    JournalRow row;
    row.at = row.lastAt = "2024-03-01 09:30:00";
    row.kind = "出入金";
    row.text = text;
    store.insert(row);
}

// The export reads the journal the window writes: its own config.ini and journal folder (a
// portable folder here), unless --config or --journal names another.
TEST(JournalExport, ReadsTheJournalOfTheConfigInUse) {
    const struct {
        const char* name;
        const char* config;   // under the root; null: none named
        const char* journal;  // named, under the root; null: none named
        const char* written;  // where the alarm is, under the root
    } cases[] = {
        {"the program's folder", nullptr, nullptr, "program/journal.sqlite"},
        {"beside a config named on the command line", "desk/desk.ini", nullptr,
         "desk/journal.sqlite"},
        {"a journal named on the command line", nullptr, "j.sqlite", "j.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("vantrell-journal-export");
        fs::create_directories(root.path() / "program");
        fs::create_directories(root.path() / "desk");
        addAlarm(root.path() / c.written, "the alarm sought");
        JournalExportOptions options;
        options.out = root.path() / "out.csv";
        if (c.config) options.config = root.path() / c.config;
        if (c.journal) options.journal = (root.path() / c.journal).string();

        EXPECT_EQ(runJournalExport(options, root.path() / "program"), 0);
        EXPECT_NE(readFile(root.path() / "out.csv").find("the alarm sought"), std::string::npos);
    }
}

// --actions writes the history of the exported rows beside them.
TEST(JournalExport, WritesTheHistoryOfTheRowsWhenAsked) {
    TempDir root("vantrell-journal-export-actions");
    const fs::path journal = root.path() / "journal.sqlite";
    {
        SqliteStore store(journal);
        JournalRow row;
        row.kind = "churujin";
        for (const char* at : {"2024-02-01 09:30:00", "2024-03-01 09:30:00"}) {
            row.at = row.lastAt = at;
            row.text = std::string("raised ") + at;
            store.acknowledge({store.insert(row)}, "2024-03-01 10:00:00", "王五",
                              kOutcomeSuspicious, std::string("note of ") + at);
        }
    }
    JournalExportOptions options;
    options.out = root.path() / "out.csv";
    options.actions = root.path() / "actions.csv";
    options.config = root.path() / "config.ini";
    options.journal = journal.string();
    options.since = "2024-03-01";

    EXPECT_EQ(runJournalExport(options, root.path()), 0);
    EXPECT_NE(readFile(options.out).find(",可疑,note of 2024-03-01 09:30:00\r\n"),
              std::string::npos);
    EXPECT_EQ(readFile(options.actions),
              "\xEF\xBB\xBF"
              "id,alarm_id,at,by,station,action,outcome,note\r\n"
              "2,2,2024-03-01 10:00:00,王五,,ack,可疑,note of 2024-03-01 09:30:00\r\n");
}

// Every file below the folder, for seeing that nothing was created or changed.
std::vector<std::pair<std::string, std::string>> filesBelow(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files.emplace_back(e.path().string(), e.is_regular_file() ? readFile(e.path()) : "");
    std::sort(files.begin(), files.end());
    return files;
}

// The export only reads: a journal path that names no journal fails with a message naming it
// and creates nothing, neither the file nor its folders.
TEST(JournalExport, FailsOnAJournalThatIsNotThereAndCreatesNothing) {
    const struct {
        const char* name;
        const char* journal;  // under the root
        const char* content;  // written there first, unless null
    } cases[] = {
        {"a mistyped file name", "jornal.sqlite", nullptr},
        {"a mistyped folder", "typo/sub/journal.sqlite", nullptr},
        {"a text file", "notes.txt", "notes of the day\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("vantrell-journal-export-missing");
        const fs::path journal = root.path() / c.journal;
        if (c.content) writeFile(journal, c.content);
        const auto before = filesBelow(root.path());
        std::ostringstream err;
        auto* old = std::cerr.rdbuf(err.rdbuf());
        JournalExportOptions options;
        options.out = root.path() / "out.csv";
        options.config = root.path() / "config.ini";
        options.journal = journal.string();
        const int status = runJournalExport(options, root.path());
        std::cerr.rdbuf(old);

        EXPECT_EQ(status, 1);
        EXPECT_NE(err.str().find(journal.string()), std::string::npos) << err.str();
        EXPECT_EQ(filesBelow(root.path()), before);
    }
}

}  // namespace
}  // namespace vantrell::testing
