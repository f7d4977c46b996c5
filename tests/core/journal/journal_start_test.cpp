/*
 * Checks how the journal is started from the settings. It tests which SQLite file the connector
 * opens, given the [journal] url, a command-line url and the journal's folder, and that off turns
 * the journal off with one logged line. It also tests how keepdays and prune decide which
 * stations' rows and which shared samples are removed, and that heartbeats follow a short [health]
 * stationsilent. Each case works in its own temporary folder, so any file counted there was
 * created by the code under test.
 */
#include "core/journal/journal_start.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/journal/sqlite_store.h"
#include "core/settings/settings_store.h"
#include "support/journal_test_util.h"
#include "support/recorded.h"
#include "support/temp_dir.h"

namespace vantrell::testing {
namespace {

namespace fs = std::filesystem;

// Which file the journal's connection opens, from [journal] "url", a url given on the command
// line and the journal's folder.
TEST(JournalStart, OpensTheFileInTheJournalsFolderUnlessAnAddressNamesAnother) {
    const struct {
        const char* name;
        std::string setting;             // [journal] url; @T for the temporary root
        std::optional<std::string> url;  // given on the command line
        const char* folder;              // the journal's folder; empty: none given
        const char* expected;            // the file opened
    } cases[] = {
        {"default file in the journal's folder", "", std::nullopt, "@T/data",
         "@T/data/journal.sqlite"},
        {"no folder keeps it beside config.ini", "", std::nullopt, "", "@T/config/journal.sqlite"},
        {"a relative setting is taken in the journal's folder", "desk.sqlite", std::nullopt,
         "@T/data", "@T/data/desk.sqlite"},
        {"an absolute setting wins", "@T/chosen.sqlite", std::nullopt, "@T/data",
         "@T/chosen.sqlite"},
        {"the command line wins over the setting", "@T/chosen.sqlite", "@T/given.sqlite", "@T/data",
         "@T/given.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("vantrell-journal-start");
        // Replaces a leading @T with the temporary root, so the case table can name paths before
        // the root exists.
        auto expand = [&](std::string s) {
            if (s.starts_with("@T")) s.replace(0, 2, root.path().string());
            return s;
        };
        fs::create_directories(root.path() / "config");
        fs::create_directories(root.path() / "data");
        SettingsStore settings(root.path() / "config" / "config.ini");
        settings.set("journal", "url", expand(c.setting));
        RecordingLogger logger;
        // A null url means none given on the command line; an empty folder expands to an empty
        // string, which means no folder.
        const JournalChoice choice{c.url ? std::optional(expand(*c.url)) : std::nullopt,
                                   expand(c.folder)};

        // journalConnector returns a function, and calling it once opens, and so creates, the
        // chosen file.
        journalConnector(settings, choice, logger)();

        const fs::path expected = expand(c.expected);
        EXPECT_TRUE(fs::is_regular_file(expected)) << expected;
        int files = 0;
        // Counts every .sqlite file under the root, to show that none of the other candidate paths
        // was created.
        for (const auto& e : fs::recursive_directory_iterator(root.path()))
            files += e.path().extension() == ".sqlite";
        EXPECT_EQ(files, 1) << "only the chosen journal is created";
    }
}

TEST(JournalStart, OffKeepsNoJournalAndSaysSo) {
    const struct {
        const char* name;
        const char* setting;
        std::optional<std::string> url;
    } cases[] = {
        {"off in the settings", "off", std::nullopt},
        {"off on the command line over a setting", "desk.sqlite", "off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("vantrell-journal-off");
        SettingsStore settings(root.path() / "config.ini");
        settings.set("journal", "url", c.setting);
        RecordingLogger logger;
        // With the journal off there is no writer. In the second case the off given on the command
        // line overrides desk.sqlite in the settings.
        EXPECT_EQ(startJournal(settings, {c.url, root.path()}, logger), nullptr);
        EXPECT_EQ(logger.lines(), std::vector<std::string>{"报警记录已关闭"});
        for (const auto& e : fs::recursive_directory_iterator(root.path()))
            EXPECT_NE(e.path().extension(), ".sqlite") << e.path();
    }
}

// In a journal shared by two monitors, keepdays prunes this station's rows; the other's, and
// the samples all share, go only with prune=all.
TEST(JournalStart, KeepDaysPrunesThisStationsRowsUnlessPruneIsAll) {
    const struct {
        const char* name;
        const char* prune;  // [journal] prune; null: not set
        std::vector<std::string> rowsLeft;
        std::size_t oldSamplesLeft;
    } cases[] = {
        {"by default", nullptr, {"deskA new", "deskB new", "deskB old"}, 1},
        {"prune=all", "all", {"deskA new", "deskB new"}, 0},
        {"another value is this station's",
         "everything",
         {"deskA new", "deskB new", "deskB old"},
         1},
    };
    // Fixed at 2024-03-01 12:00, so keepdays 90 puts the cutoff at 2023-12-02: the 2023-06-01 rows
    // and sample are old, and the 2024-02-20 rows are new.
    static const FixedClock clock{{2024, 3, 1, 12, 0, 0}};
    Clock::setInstance(&clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("vantrell-journal-prune");
        const fs::path journal = root.path() / "journal.sqlite";
        {
            // Written straight through a store, two stations' old and new rows plus one old
            // sample, as two monitors sharing a file would leave them.
            SqliteStore shared(journal);
            for (const char* station : {"deskA", "deskB"}) {
                for (const auto& [at, age] : {std::pair{"2023-06-01 10:00:00", "old"},
                                              std::pair{"2024-02-20 10:00:00", "new"}}) {
                    JournalRow r;
                    r.at = r.lastAt = at;
                    r.kind = "churujin";
                    r.text = std::string(station) + " " + age;
                    r.station = station;
                    shared.insert(r);
                }
            }
            SampleRow old;
            old.at = "2023-06-01 10:00:00";
            old.price = 3790.5;
            shared.putSample(old);
        }
        SettingsStore settings(root.path() / "config.ini");
        // This monitor is deskA, so by default only its own old row goes, while deskB's old row
        // and the old sample stay.
        settings.set("journal", "station", "deskA");
        settings.set("journal", "keepdays", "90");
        if (c.prune) settings.set("journal", "prune", c.prune);
        RecordingLogger logger;
        {
            // Scoped so the writer is destroyed before the file is opened again for checking.
            auto writer = startJournal(settings, {std::nullopt, root.path()}, logger);
            ASSERT_NE(writer, nullptr);
            SampleRow now;  // something to write, so the flush waits for the day's pruning
            now.at = "2024-03-01 12:00:00";
            writer->sample(now);
            ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
        }

        SqliteStore store(journal);
        std::vector<std::string> left;
        for (const auto& r : store.rows({})) left.push_back(r.text);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.rowsLeft);
        // Counts what remains of the old sample's day: 1 by default, 0 with prune=all.
        EXPECT_EQ(store.samples("2023-06-01").size(), c.oldSamplesLeft);
    }
    // Reset so that later tests do not see the fixed clock.
    Clock::setInstance(nullptr);
}

// With a short [health] "stationsilent", heartbeats come often enough that the others never
// take this station for silent (by default every 30 s: one in the time waited here).
TEST(JournalStart, HeartbeatsComeOftenEnoughForAShortStationSilence) {
    TempDir root("vantrell-journal-start");
    SettingsStore settings(root.path() / "config.ini");
    // Three beats within the wait are reached only if the beat interval was shortened to suit this
    // 4-second silence.
    settings.set("health", "stationsilent", "4");
    RecordingLogger logger;
    Recorded beats(nullptr, "");
    int n = 0;
    JournalWriter::Options listened;
    // Numbers each station report the writer hands to onStations, so waitFor can look for the
    // third.
    listened.onStations = [&](const std::vector<StationBeat>&) {
        beats.add("beat " + std::to_string(++n));
    };
    auto writer = startJournal(settings, {std::nullopt, root.path()}, logger, listened);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(beats.waitFor("beat 3"));
}

}  // namespace
}  // namespace vantrell::testing
