#include "core/base/single_instance.h"

#include <cfenv>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrell {
namespace {

// Runs SingleInstance in a separate process; its exit status tells what it found.
int otherProcessFindsRunning(const std::string& title) {
    const pid_t pid = fork();
    if (pid == 0) {
        SingleInstance si(title);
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
    const std::string title = "vantrell-test-" + std::to_string(getpid());
    {
        SingleInstance first(title);
        ASSERT_FALSE(first.alreadyRunning());
        EXPECT_EQ(otherProcessFindsRunning(title), 1);
    }
    EXPECT_EQ(otherProcessFindsRunning(title), 0);

    // A copy that is killed while holding the lock does not block the next one.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        SingleInstance si(title);
        char c = si.alreadyRunning() ? 'n' : 'y';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(otherProcessFindsRunning(title), 1);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    SingleInstance after(title);
    EXPECT_FALSE(after.alreadyRunning());
}

TEST(SingleInstance, OneMonitorPerSettingsFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantrell_instance_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "other");
    const std::string name = settingsInstanceName(dir / "config.ini");
    EXPECT_EQ(settingsInstanceName(dir / "other" / ".." / "." / "config.ini"), name);
    const std::string otherName = settingsInstanceName(dir / "other" / "config.ini");
    EXPECT_NE(otherName, name);
    {
        SingleInstance first(name);
        ASSERT_FALSE(first.alreadyRunning());
        EXPECT_EQ(otherProcessFindsRunning(name), 1);
        EXPECT_EQ(otherProcessFindsRunning(otherName), 0);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantrell
