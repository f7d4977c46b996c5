#include "core/runtime/cookie_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/case_name.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

enum class Outcome { Read, Refused, Unreadable };

struct CookieFileCase {
    const char* what;
    // Makes the file the monitor is given, from a folder holding a private cookie file.
    std::function<fs::path(const fs::path& dir, const fs::path& privateFile)> make;
    Outcome outcome;
};

fs::path withMode(const fs::path& file, mode_t mode) {
    ::chmod(file.c_str(), mode);
    return file;
}

// The session cookie is read only from a private regular file of this user (or root), checked
// on the very file that is read: never through a link, whose target could change in between.
class CookieFile : public ::testing::TestWithParam<CookieFileCase> {};

TEST_P(CookieFile, OnlyAPrivateFileOfOneselfIsRead) {
    const auto& c = GetParam();
    testing::TempDir dir;
    const fs::path privateFile = dir.path() / "private.cookie";
    std::ofstream(privateFile) << "DWRSESSIONID=abc\n";
    ::chmod(privateFile.c_str(), 0600);
    const fs::path given = c.make(dir.path(), privateFile);

    Outcome got = Outcome::Read;
    std::string text, error;
    try {
        text = readCookieFile(given.string());
    } catch (const UnsafeCookieFile& e) {
        got = Outcome::Refused;
        error = e.what();
    } catch (const std::runtime_error& e) {
        got = Outcome::Unreadable;
        error = e.what();
    }
    EXPECT_EQ(got, c.outcome) << error;
    if (got == Outcome::Read) {
        EXPECT_EQ(text, "DWRSESSIONID=abc");
    } else {
        EXPECT_EQ(error.find("abc"), std::string::npos) << error;
    }
}

const CookieFileCase kCases[] = {
    {"private file 0600", [](auto&, auto& p) { return p; }, Outcome::Read},
    {"owner read only 0400", [](auto&, auto& p) { return withMode(p, 0400); }, Outcome::Read},
    {"readable by all 0644", [](auto&, auto& p) { return withMode(p, 0644); }, Outcome::Refused},
    {"group readable 0640", [](auto&, auto& p) { return withMode(p, 0640); }, Outcome::Refused},
    {"writable by others 0602", [](auto&, auto& p) { return withMode(p, 0602); }, Outcome::Refused},
    {"link to a private file",
     [](auto& d, auto& p) {
         fs::create_symlink(p, d / "link.cookie");
         return d / "link.cookie";
     },
     Outcome::Refused},
    {"folder", [](auto& d, auto&) { return d; }, Outcome::Refused},
    {"missing file", [](auto& d, auto&) { return d / "missing.cookie"; }, Outcome::Unreadable},
};

INSTANTIATE_TEST_SUITE_P(Files, CookieFile, ::testing::ValuesIn(kCases), testing::NameByWhat{});

// Owned by another user (a test run as root hands the file to nobody): refused. Run as anyone
// else, the test cannot give a file away and checks that the own file is read.
TEST(CookieFileOwner, AnotherUsersFileIsRefused) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "cookie";
    std::ofstream(file) << "DWRSESSIONID=abc\n";
    ::chmod(file.c_str(), 0600);
    if (::geteuid() != 0) {
        EXPECT_EQ(readCookieFile(file.string()), "DWRSESSIONID=abc");
        return;
    }
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    EXPECT_THROW(readCookieFile(file.string()), UnsafeCookieFile);
}

}  // namespace
}  // namespace vantrell
