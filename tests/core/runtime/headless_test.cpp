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

namespace vantrell {
namespace {

namespace fs = std::filesystem;

// A headless monitor refuses a settings file that another monitor works with, also when started
// from another session (another runtime folder, or none), and runs beside one that has its own.
TEST(Headless, OneMonitorPerSettingsFile) {
    const fs::path dir =
        fs::temp_directory_path() / ("vantrell_headless_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path cookie = dir / "cookie.txt";
    std::ofstream(cookie) << "DWRSESSIONID=abc";
    fs::permissions(cookie,
                    fs::perms::owner_read | fs::perms::owner_write);  // the session is private
    const fs::path taken = dir / "config.ini";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime =
        runtime ? std::optional<std::string>(runtime) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    SingleInstance window(taken);
    ASSERT_FALSE(window.alreadyRunning());

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* runtimeDir;  // nullptr: unset
        bool refused;
    };
    const Case cases[] = {
        {"same file by default",
         {"--headless", "--cookie-file", cookie.string()},
         dir.c_str(),
         true},
        {"same file named",
         {"--headless", "--cookie-file", cookie.string(), "--config", taken.string()},
         dir.c_str(),
         true},
        {"same file from a session without a runtime folder",
         {"--headless", "--cookie-file", cookie.string(), "--config", taken.string()},
         nullptr,
         true},
        {"same file from another session",
         {"--headless", "--cookie-file", cookie.string(), "--config", taken.string()},
         "/nonexistent-runtime",
         true},
        {"own file elsewhere",
         {"--headless", "--cookie-file", cookie.string(), "--config", (dir / "own.ini").string(),
          "--run-for", "0"},
         dir.c_str(),
         false},
    };
    for (const auto& c : cases) {
        c.runtimeDir ? setenv("XDG_RUNTIME_DIR", c.runtimeDir, 1) : unsetenv("XDG_RUNTIME_DIR");
        testing::internal::CaptureStderr();
        const int status = runHeadless(c.args, dir);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status == 3, c.refused) << c.name << ": " << status << " " << err;
        EXPECT_EQ(err.find("只能运行一个程序") != std::string::npos, c.refused) << c.name;
    }
    savedRuntime ? setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1)
                 : unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(fs::exists(taken));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vantrell
