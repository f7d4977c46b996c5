// The window program as a user starts it: a copy of Vantrell in a folder of its own, its
// config.ini beside it.
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/base/single_instance.h"
#include "e2e/e2e_harness.h"

namespace vantrell::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A copy of the program in dir; boxes are written to standard error instead of waiting.
std::unique_ptr<Child> startWindow(const fs::path& dir) {
    const fs::path exe = dir / "Vantrell";
    fs::copy_file(fs::path(VANTRELL_BIN_DIR) / "Vantrell", exe);
    return std::make_unique<Child>(std::vector<std::string>{exe.string()},
                                   std::map<std::string, std::string>{
                                       {"VANTRELL_TEST_MESSAGES", "1"},
                                       {"QT_QPA_PLATFORM", "offscreen"},
                                       {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox"},
                                       {"LIBGL_ALWAYS_SOFTWARE", "1"}},
                                   dir / "out.txt", dir / "err.txt");
}

TEST(E2eProgram, SecondMonitorOnOneSettingsFileSaysSoAndLeaves) {
    TempDir dir;
    SingleInstance first(dir.path() / "config.ini");
    ASSERT_FALSE(first.alreadyRunning());
    auto window = startWindow(dir.path());
    const Exit e = window->wait(30s);
    const std::string err = readFile(dir.path() / "err.txt");
    EXPECT_TRUE(e.exited) << err;
    EXPECT_EQ(e.status, 0) << err;
    EXPECT_NE(err.find("警告: 只能运行一个程序\n"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir.path() / "config.ini")) << "the second one wrote settings";
}

// Beside a monitor on another settings file the window opens, and a start with nothing wrong
// leaves the terminal quiet: no start-up parameters of the browser engine.
TEST(E2eProgram, WindowBesideAnotherInstallationStartsQuietly) {
    TempDir other, dir;
    SingleInstance elsewhere(other.path() / "config.ini");
    ASSERT_FALSE(elsewhere.alreadyRunning());
    auto window = startWindow(dir.path());
    // The window writes its defaults while it opens; the login browser starts with it.
    EXPECT_TRUE(waitUntil([&] { return fs::exists(dir.path() / "config.ini"); }, 30s));
    std::this_thread::sleep_for(scaled(3s));
    window->signal(SIGTERM);
    window->wait(10s);
    const std::string out = readFile(dir.path() / "out.txt");
    const std::string err = readFile(dir.path() / "err.txt");
    EXPECT_EQ(err.find("只能运行一个程序"), std::string::npos) << err;
    for (const char* noise :
         {"qt.webenginecontext", "Init Parameters", "browser-subprocess-path"}) {
        EXPECT_EQ(out.find(noise), std::string::npos) << noise << " in\n" << out;
        EXPECT_EQ(err.find(noise), std::string::npos) << noise << " in\n" << err;
    }
}

// A kill, a logout or a session manager ends the window by SIGTERM or SIGINT: it closes as its
// own close does and the program returns from its event loop, rather than dying by the signal.
TEST(E2eProgram, SignalsCloseTheWindowAsItsCloseDoes) {
    struct Case {
        const char* what;
        int signal;
    };
    const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto window = startWindow(dir.path());
        // The window writes its defaults while it opens, after its signals are taken.
        ASSERT_TRUE(waitUntil([&] { return fs::exists(dir.path() / "config.ini"); }, 30s));
        window->signal(c.signal);
        const Exit e = window->wait(30s);
        const std::string err = readFile(dir.path() / "err.txt");
        EXPECT_TRUE(e.exited) << err;
        EXPECT_EQ(e.status, 0) << err;
    }
}

}  // namespace
}  // namespace vantrell::e2e
