// Every program answers --help and --version on standard output with status 0, before it starts
// anything: without a display, a settings file, a lock or a cookie, and writing nothing beside
// itself. A bad option keeps its own status and its message on standard error.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_harness.h"
#include "support/case_name.h"

namespace vantrell::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kVersion = VANTRELL_PROJECT_VERSION;

struct OptionCase {
    const char* what;
    const char* program;
    std::vector<std::string> args;
    int status;
    std::string out;  // what standard output starts with; empty: nothing on it
    std::string err;  // what standard error starts with; empty: nothing on it
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

// clang-format off
const OptionCase kCases[] = {
    {"window program help", "Vantrell", {"--help"}, 0, "usage: Vantrell ", ""},
    {"window program version", "Vantrell", {"--version"}, 0, "Vantrell " + kVersion + "\n", ""},
    {"window program help in the headless mode", "Vantrell", {"--headless", "--help"}, 0,
     "usage: Vantrell ", ""},
    {"window program version in the journal export", "Vantrell",
     {"--journal-export", "out.csv", "--version"}, 0, "Vantrell " + kVersion + "\n", ""},
    {"window program bad option in the headless mode", "Vantrell", {"--headless", "--bogus"}, 64,
     "", "unknown option --bogus\nusage: vantrell-headless "},
    {"window program bad option in the journal export", "Vantrell",
     {"--journal-export", "out.csv", "--bogus"}, 64, "",
     "unknown option --bogus\nusage: Vantrell "},
    {"headless program help", "vantrell-headless", {"--help"}, 0,
     "usage: vantrell-headless --cookie-file PATH [--config FILE] [--snapshot PATH] "
     "[--journal PATH|URL] [--run-for SECONDS]\n"
     "       vantrell-headless --user add NAME --role viewer|operator|admin | --user list | "
     "--user remove NAME | --user passwd NAME [--config FILE] [--journal PATH|URL]\n", ""},
    {"headless program version", "vantrell-headless", {"--version"}, 0,
     "vantrell-headless " + kVersion + "\n", ""},
    {"headless program bad option", "vantrell-headless", {"--bogus"}, 64, "",
     "unknown option --bogus\nusage: vantrell-headless "},
    {"updater help", "update", {"--help"}, 0, "usage: update\n", ""},
    {"updater version", "update", {"--version"}, 0, "update " + kVersion + "\n", ""},
    {"simulator help", "backoffice-sim", {"--help"}, 0, "usage: backoffice-sim ", ""},
    {"simulator version", "backoffice-sim", {"--version"}, 0,
     "backoffice-sim " + kVersion + "\n", ""},
    {"simulator bad option", "backoffice-sim", {"--bogus", "1"}, 2, "",
     "backoffice-sim: unknown option --bogus\n"},
    {"release signer help", "sign-release", {"--help"}, 0, "usage: sign-release keygen", ""},
    {"release signer version", "sign-release", {"--version"}, 0,
     "sign-release " + kVersion + "\n", ""},
    {"release signer bad option", "sign-release", {"--bogus"}, 2, "", "usage: sign-release keygen"},
};
// clang-format on

class ProgramOption : public ::testing::TestWithParam<OptionCase> {};

// The program runs from a folder of its own, as installed, with no display to connect to (as
// `env -u DISPLAY QT_QPA_PLATFORM=` leaves it); its output goes to files beside that folder.
TEST_P(ProgramOption, AnswersOnItsOwnWithoutStartingAnything) {
    const OptionCase& c = GetParam();
    TempDir dir;
    const fs::path install = dir.path() / "install";
    fs::create_directories(install);
    const fs::path exe = install / c.program;
    fs::copy_file(fs::path(VANTRELL_BIN_DIR) / c.program, exe);
    std::vector<std::string> argv{exe.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Child child(argv, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
                dir.path() / "out.txt", dir.path() / "err.txt");
    const Exit e = child.wait(30s);
    const std::string out = readFile(dir.path() / "out.txt");
    const std::string err = readFile(dir.path() / "err.txt");
    ASSERT_TRUE(e.exited) << err;
    EXPECT_EQ(e.status, c.status) << err;
    if (c.out.empty())
        EXPECT_EQ(out, "");
    else
        EXPECT_EQ(out.substr(0, c.out.size()), c.out) << out;
    if (c.err.empty())
        EXPECT_EQ(err, "");
    else
        EXPECT_EQ(err.substr(0, c.err.size()), c.err) << err;
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(install))
        if (entry.path() != exe) written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{}) << "written beside the program";
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOption, ::testing::ValuesIn(kCases),
                         testing::NameByWhat{});

}  // namespace
}  // namespace vantrell::e2e
