#include "core/runtime/headless.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/base/single_instance.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

// A headless monitor refuses a settings file that another monitor works with, and runs
// beside one that has its own.
TEST(Headless, OneMonitorPerSettingsFile) {
    const fs::path dir =
        fs::temp_directory_path() / ("vantrell_headless_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path cookie = dir / "cookie.txt";
    std::ofstream(cookie) << "DWRSESSIONID=abc";
    fs::permissions(cookie,
                    fs::perms::owner_read | fs::perms::owner_write);  // the session is private
    const fs::path taken = dir / "config.ini";
    SingleInstance window(settingsInstanceName(taken));
    ASSERT_FALSE(window.alreadyRunning());

    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool refused;
    };
    const Case cases[] = {
        {"same file by default", {"--headless", "--cookie-file", cookie.string()}, true},
        {"same file named",
         {"--headless", "--cookie-file", cookie.string(), "--config", taken.string()},
         true},
        {"own file elsewhere",
         {"--headless", "--cookie-file", cookie.string(), "--config", (dir / "own.ini").string(),
          "--run-for", "0"},
         false},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const int status = runHeadless(c.args, dir);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status == 3, c.refused) << c.name << ": " << status << " " << err;
        EXPECT_EQ(err.find("只能运行一个程序") != std::string::npos, c.refused) << c.name;
    }
    EXPECT_FALSE(fs::exists(taken));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vantrell
