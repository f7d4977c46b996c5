#include "core/journal/journal_start.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/journal/journal_test_util.h"
#include "core/settings/settings_store.h"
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
        auto expand = [&](std::string s) {
            if (s.starts_with("@T")) s.replace(0, 2, root.path().string());
            return s;
        };
        fs::create_directories(root.path() / "config");
        fs::create_directories(root.path() / "data");
        SettingsStore settings(root.path() / "config" / "config.ini");
        settings.set("journal", "url", expand(c.setting));
        LinesLogger logger;
        const JournalChoice choice{c.url ? std::optional(expand(*c.url)) : std::nullopt,
                                   expand(c.folder)};

        journalConnector(settings, choice, logger)();

        const fs::path expected = expand(c.expected);
        EXPECT_TRUE(fs::is_regular_file(expected)) << expected;
        int files = 0;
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
        LinesLogger logger;
        EXPECT_EQ(startJournal(settings, {c.url, root.path()}, logger), nullptr);
        EXPECT_EQ(logger.lines(), std::vector<std::string>{"报警记录已关闭"});
        for (const auto& e : fs::recursive_directory_iterator(root.path()))
            EXPECT_NE(e.path().extension(), ".sqlite") << e.path();
    }
}

}  // namespace
}  // namespace vantrell::testing
