#include "core/runtime/headless.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/base/single_instance.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

// A headless monitor refuses a settings file that another monitor works with, also when started
// from another session (another runtime folder, or none), and runs beside one that has its own.
TEST(Headless, OneMonitorPerSettingsFile) {
    const fs::path dir =
        fs::temp_directory_path() / ("vantrell_headless_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path taken = dir / "config.ini";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime =
        runtime ? std::optional<std::string>(runtime) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    SingleInstance window(taken);
    ASSERT_FALSE(window.alreadyRunning());

    struct Case {
        const char* name;
        std::optional<fs::path> config;  // none: the default beside the program
        const char* runtimeDir;          // nullptr: unset
        bool refused;
    };
    const Case cases[] = {
        {"same file by default", std::nullopt, dir.c_str(), true},
        {"same file named", taken, dir.c_str(), true},
        {"same file from a session without a runtime folder", taken, nullptr, true},
        {"same file from another session", taken, "/nonexistent-runtime", true},
        {"own file elsewhere", dir / "own.ini", dir.c_str(), false},
    };
    for (const auto& c : cases) {
        c.runtimeDir ? setenv("XDG_RUNTIME_DIR", c.runtimeDir, 1) : unsetenv("XDG_RUNTIME_DIR");
        ::testing::internal::CaptureStderr();
        HeadlessOptions options;
        options.cookie = "DWRSESSIONID=abc";
        options.config = c.config;
        options.runFor = 0;
        const int status = runHeadless(options, dir);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status == 3, c.refused) << c.name << ": " << status << " " << err;
        EXPECT_EQ(err.find("只能运行一个程序") != std::string::npos, c.refused) << c.name;
    }
    savedRuntime ? setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1)
                 : unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(fs::exists(taken));
    fs::remove_all(dir);
}

// The journal of a monitor with --config and no --journal: [journal] "url" chooses it, and its
// default file (or a relative one) is in the service's state folder when systemd gives one,
// otherwise beside the settings file.
TEST(Headless, TheJournalIsChosenByItsUrlInTheStateFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> state;  // $STATE_DIRECTORY, folders below the case's; none: unset
        const char* url;                 // [journal] url
        const char* journal;             // the file made, below the case's folder; null: none
    };
    const Case cases[] = {
        {"default file in the state folder", {"state"}, "", "state/journal.sqlite"},
        {"first of several state folders", {"state", "other"}, "", "state/journal.sqlite"},
        {"relative file in the state folder", {"state"}, "desk.sqlite", "state/desk.sqlite"},
        {"default file beside the settings without a state folder", {}, "", "etc/journal.sqlite"},
        {"journal off", {"state"}, "off", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir("vantrell-headless-journal");
        fs::create_directories(dir.path() / "etc");
        fs::create_directories(dir.path() / "state");
        const fs::path config = dir.path() / "etc" / "desk.ini";
        std::ofstream(config) << "[journal]\nurl=" << c.url << "\n";
        std::string folders;
        for (const auto& f : c.state)
            folders += (folders.empty() ? "" : ":") + (dir.path() / f).string();
        if (!folders.empty()) ::setenv("STATE_DIRECTORY", folders.c_str(), 1);
        ::testing::internal::CaptureStdout();
        HeadlessOptions options;
        options.cookie = "DWRSESSIONID=abc";
        options.config = config;
        options.runFor = 0;
        const int status = runHeadless(options, dir.path());
        const std::string out = ::testing::internal::GetCapturedStdout();
        ::unsetenv("STATE_DIRECTORY");
        EXPECT_EQ(status, 0) << out;
        std::vector<std::string> made;
        for (const auto& f : fs::recursive_directory_iterator(dir.path()))
            if (f.path().extension() == ".sqlite")
                made.push_back(fs::relative(f.path(), dir.path()).string());
        EXPECT_EQ(made,
                  c.journal ? std::vector<std::string>{c.journal} : std::vector<std::string>{})
            << out;
    }
}

}  // namespace
}  // namespace vantrell
