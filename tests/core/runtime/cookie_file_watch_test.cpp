#include "core/runtime/cookie_file_watch.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/recording_logger.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Puts a new file with text and mode in place of file at once (a rename).
void replaceWith(const fs::path& file, const std::string& text, mode_t mode) {
    const fs::path next = file.string() + ".next";
    std::ofstream(next, std::ios::binary) << text;
    ::chmod(next.c_str(), mode);
    fs::rename(next, file);
}

// One change to the watched file and what the watch makes of it.
struct Step {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::optional<std::string> taken;  // the cookie the watch gives
    const char* logged;                // the start of its one log line; empty: none
};

// The watch takes a replaced file that holds another session, a file it refused once it is fixed,
// and nothing else; each refusal is one log line that never holds the cookie.
TEST(CookieFileWatch, TakesAReplacedSessionOnceItHolds) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "cookie.txt";
    replaceWith(file, "DWRSESSIONID=first\n", 0600);
    const auto replace = [](std::string text, mode_t mode) {
        return [text, mode](const fs::path& f) { replaceWith(f, text, mode); };
    };
    const Step steps[] = {
        {"nothing changed", [](const fs::path&) {}, std::nullopt, ""},
        {"another session", replace("DWRSESSIONID=second\n", 0600), "DWRSESSIONID=second", ""},
        {"the same session again", replace("DWRSESSIONID=second \n", 0600), std::nullopt, ""},
        {"readable by others", replace("DWRSESSIONID=third\n", 0644), std::nullopt,
         "会话文件不能使用"},
        {"the refused file made private", [](const fs::path& f) { ::chmod(f.c_str(), 0600); },
         "DWRSESSIONID=third", ""},
        {"no session", replace("JSESSIONID=x\n", 0600), std::nullopt, "会话文件"},
        {"removed", [](const fs::path& f) { fs::remove(f); }, std::nullopt, ""},
        {"back with a session", replace("DWRSESSIONID=fourth\n", 0600), "DWRSESSIONID=fourth", ""},
    };
    testing::RecordingLogger logger;
    CookieFileWatch watch(file, "DWRSESSIONID=first", logger);
    auto now = CookieFileWatch::Clock::now();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const std::size_t linesBefore = logger.lines().size();
        s.change(file);
        // Within the second of the last look the file is not looked at.
        EXPECT_EQ(watch.check(now + 500ms), std::nullopt);
        // The first look sees the change, the next one takes it once it held.
        EXPECT_EQ(watch.check(now += 1s), std::nullopt);
        EXPECT_EQ(watch.check(now += 1s), s.taken);
        EXPECT_EQ(watch.check(now += 1s), std::nullopt);
        const auto lines = logger.lines();
        ASSERT_EQ(lines.size(), linesBefore + (*s.logged ? 1 : 0));
        if (*s.logged) {
            EXPECT_EQ(lines.back().rfind(s.logged, 0), 0u) << lines.back();
        }
    }
    for (const auto& line : logger.lines()) EXPECT_EQ(line.find("third"), std::string::npos);
}

}  // namespace
}  // namespace vantrell
