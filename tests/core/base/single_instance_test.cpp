#include "core/base/single_instance.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

// Runs SingleInstance in a separate process, with XDG_RUNTIME_DIR set to runtimeDir (unset when
// nullopt); its exit status tells what it found.
int otherProcessFindsRunning(const fs::path& settingsFile,
                             const std::optional<std::string>& runtimeDir = std::nullopt) {
    const pid_t pid = fork();
    if (pid == 0) {
        runtimeDir ? setenv("XDG_RUNTIME_DIR", runtimeDir->c_str(), 1)
                   : unsetenv("XDG_RUNTIME_DIR");
        SingleInstance si(settingsFile);
        _exit(si.alreadyRunning() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
}

TEST(SingleInstance, ApplicationTitleFromExecutable) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/x/Vantrell", "Vantrell"},
        {"C:\\Program Files\\x\\VANTRELL.EXE", "Vantrell"},
        {"monitor.v2.exe", "monitor"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(applicationTitle(path), title) << path;
}

TEST(SingleInstance, SecondProcessSeesTheFirstAndACrashLeavesNoStaleLock) {
    testing::TempDir dir;
    const fs::path settings = dir.path() / "config.ini";
    {
        SingleInstance first(settings);
        ASSERT_FALSE(first.alreadyRunning());
        EXPECT_EQ(otherProcessFindsRunning(settings), 1);
    }
    EXPECT_EQ(otherProcessFindsRunning(settings), 0);

    // A copy that is killed while holding the lock does not block the next one.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        SingleInstance si(settings);
        char c = si.alreadyRunning() ? 'n' : 'y';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(otherProcessFindsRunning(settings), 1);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    SingleInstance after(settings);
    EXPECT_FALSE(after.alreadyRunning());
}

// The lock is the settings file's own: the same file under any spelling and in any session
// (a desktop's runtime folder, ssh or cron without one) is refused, another file is not. The
// lock holds between two holders within one process as between two processes.
TEST(SingleInstance, OneMonitorPerSettingsFileInAnyEnvironment) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "other");
    fs::create_directories(dir.path() / "run-a");
    fs::create_directories(dir.path() / "run-b");
    const fs::path settings = dir.path() / "config.ini";
    const std::string runA = (dir.path() / "run-a").string();
    setenv("XDG_RUNTIME_DIR", runA.c_str(), 1);
    SingleInstance first(settings);
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_FALSE(first.alreadyRunning());

    const struct {
        const char* name;
        fs::path file;
        std::optional<std::string> runtimeDir;
        bool refused;
    } cases[] = {
        {"same file, same runtime folder", settings, runA, true},
        {"same file, another runtime folder", settings, (dir.path() / "run-b").string(), true},
        {"same file, no runtime folder", settings, std::nullopt, true},
        {"same file spelled another way", dir.path() / "other" / ".." / "." / "config.ini",
         std::nullopt, true},
        {"another file in the same folder", dir.path() / "own.ini", runA, false},
        {"another folder's config.ini", dir.path() / "other" / "config.ini", runA, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(otherProcessFindsRunning(c.file, c.runtimeDir), c.refused ? 1 : 0) << c.name;

    SingleInstance second(settings);
    EXPECT_TRUE(second.alreadyRunning()) << "a second holder in the same process";
}

}  // namespace
}  // namespace vantrell
