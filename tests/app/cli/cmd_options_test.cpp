/*
 * Tests the command-line parsing of the three program modes. The mode is chosen from the whole
 * argument list. Every option of the headless and journal-export lines reaches its field, and bad
 * lines fail with an exact CommandLineError text. The usage texts match character for character.
 */
#include "app/cli/cmd_options.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace vantrell::testing {
namespace {

using Args = std::vector<std::string>;

// "--headless" anywhere wins over "--journal-export"; neither: the window.
TEST(ProgramMode, IsChosenByTheModeOptionAnywhere) {
    // A table of cases, each carrying its name for the failure message.
    const struct {
        const char* what;
        Args args;
        ProgramMode mode;
    } cases[] = {
        {"no option", {}, ProgramMode::Window},
        {"headless after other options",
         {"--cookie-file", "c", "--headless"},
         ProgramMode::Headless},
        {"journal export", {"--journal-export", "out.csv"}, ProgramMode::JournalExport},
        {"headless before the export",
         {"--journal-export", "o", "--headless"},
         ProgramMode::Headless},
        {"a look-alike of a mode option", {"--headless=1"}, ProgramMode::Window},
    };
    // Each case is checked on its own, so one wrong mode does not hide the others.
    for (const auto& c : cases) EXPECT_EQ(programMode(c.args), c.mode) << c.what;
}

// Every option is given once, so each field can be checked against its own value.
TEST(HeadlessCommandLine, TakesEveryOption) {
    const HeadlessCommandLine c = parseHeadlessCommandLine(
        {"--headless", "--cookie-file", "-", "--config", "desk.ini", "--snapshot", "s.json",
         "--journal", "postgresql://db/j", "--run-for", "2.5"});
    // "-" is kept as the file name as given. The cookie itself stays empty after parsing.
    EXPECT_EQ(c.cookieFile, "-");
    EXPECT_TRUE(c.options.cookie.empty());
    EXPECT_EQ(c.options.config, std::optional<std::filesystem::path>("desk.ini"));
    EXPECT_EQ(c.options.snapshot, std::optional<std::filesystem::path>("s.json"));
    EXPECT_EQ(c.options.journal, std::optional<std::string>("postgresql://db/j"));
    // "2.5" becomes a fractional number of seconds.
    EXPECT_EQ(c.options.runFor, std::optional<double>(2.5));
}

TEST(JournalExportCommandLine, TakesEveryOption) {
    const JournalExportOptions o = parseJournalExportCommandLine(
        {"--journal-export", "out.csv", "--since", "2024-03-01", "--config", "desk.ini",
         "--journal", "j.sqlite", "--actions", "actions.csv"});
    EXPECT_EQ(o.out, "out.csv");
    EXPECT_EQ(o.actions, "actions.csv");
    // The date is kept as text, as given on the line.
    EXPECT_EQ(o.since, "2024-03-01");
    EXPECT_EQ(o.config, std::optional<std::filesystem::path>("desk.ini"));
    EXPECT_EQ(o.journal, "j.sqlite");
}

// One refused command line with the parser it goes to and the exact error text expected.
struct BadCase {
    const char* what;
    bool headless;  // the headless mode's command line, else the export's
    Args args;
    const char* error;
};

// gtest prints a failing parameter as its name, not as its raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

// Each fault is named in the text the usage follows.
TEST_P(BadCommandLine, IsRefusedWithItsReason) {
    // Each parameter runs once through the parser its headless flag picks.
    const BadCase& c = GetParam();
    try {
        if (c.headless)
            parseHeadlessCommandLine(c.args);
        else
            parseJournalExportCommandLine(c.args);
        // Reached only when the parser returns; an exception of another type ends the test as
        // failed.
        FAIL() << "accepted";
    } catch (const CommandLineError& e) {
        // The message must match exactly, because the usage text follows it.
        EXPECT_EQ(std::string(e.what()), c.error);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Options, BadCommandLine, ::testing::Values(
    BadCase{"headless unknown option", true, {"--headless", "--bogus"}, "unknown option --bogus"},
    BadCase{"headless option without its value", true, {"--cookie-file", "c", "--config"}, "--config needs a value"},
    BadCase{"headless without a cookie file", true, {"--headless", "--run-for", "1"}, "--cookie-file is required"},
    BadCase{"export unknown option", false, {"--journal-export", "o", "--headless"}, "unknown option --headless"},
    BadCase{"export option without its value", false, {"--journal-export"}, "--journal-export needs a value"}),
    NameByWhat());
// clang-format on

// The usage lines that the programs print, as users and scripts know them.
TEST(Usage, NamesEveryOption) {
    // The texts include their line breaks and trailing newline, so any change in spacing fails the
    // test.
    EXPECT_EQ(headlessUsage(),
              "usage: vantrell-headless --cookie-file PATH [--config FILE] [--snapshot PATH] "
              "[--journal PATH|URL] [--run-for SECONDS]\n"
              "       vantrell-headless --user add NAME --role viewer|operator|admin | --user "
              "list | --user remove NAME | --user passwd NAME [--config FILE] "
              "[--journal PATH|URL]\n");
    EXPECT_EQ(journalExportUsage(),
              "usage: Vantrell --journal-export FILE [--actions FILE] [--since yyyy-mm-dd] "
              "[--config FILE] [--journal PATH|URL]\n");
    // The window's usage lists every mode, including the headless and export lines.
    EXPECT_EQ(windowUsage(),
              "usage: Vantrell                 the monitor's window\n"
              "       Vantrell --headless --cookie-file PATH [--config FILE] [--snapshot PATH] "
              "[--journal PATH|URL] [--run-for SECONDS]\n"
              "       Vantrell --journal-export FILE [--actions FILE] [--since yyyy-mm-dd] "
              "[--config FILE] [--journal PATH|URL]\n"
              "       Vantrell --help | --version\n");
}

}  // namespace
}  // namespace vantrell::testing
