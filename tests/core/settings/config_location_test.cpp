/*
 * Tests chooseConfigLocation, which decides whether the config file and the data folder stay
 * beside the program or move under the user's XDG or home folders, and tests packageManaged. Each
 * choice runs in a forked child, so environment changes, a switch of user and a file-size limit
 * touch only that child. The child sends its result as one '|'-separated line down a pipe, and the
 * parent reads it to the end. The fixture builds a temporary root with a program folder and a
 * writable home. The cases check the chosen paths, that the folders are created, that the program
 * folder stays empty, and that config.ini is carried over whole or not at all.
 */
#include "core/settings/config_location.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/files.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using testing::readFile;

// chooseConfigLocation in a child process with the environment given (nullopt: unset) that,
// when asked, cannot write the program folder: the folder is made read-only, and a test run as
// root drops to nobody, whom the mode binds. A file-size limit, when given, stops its writes
// part of the way through, as a full disk would. Returns "config file|data folder|beside", and
// "|" with the notice when there is one.
std::string chooseInChild(const fs::path& programDir, bool readOnly,
                          const std::map<std::string, std::optional<std::string>>& env,
                          rlim_t fileSizeLimit = RLIM_INFINITY) {
    // The pipe carries the child's result. Each side closes the end it does not use, so the
    // parent's read sees end-of-file once the child exits.
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    // Only the child runs this branch; everything it changes is lost when it exits.
    if (pid == 0) {
        ::close(fds[0]);
        // A nullopt unsets the variable, so the child sees it absent rather than empty.
        for (const auto& [k, v] : env)
            v ? ::setenv(k.c_str(), v->c_str(), 1) : ::unsetenv(k.c_str());
        // setgid has to come before setuid, because a process that is no longer root may not
        // change its group. Exits 3 and 4 mark a failed switch or limit, which the parent sees as
        // an empty result.
        if (readOnly && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of killing
        // the child, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        if (fileSizeLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(4);
        std::string text;
        try {
            // Errors become result text, so the parent's string comparison shows them.
            const ConfigLocation l = chooseConfigLocation(programDir);
            text = l.configFile.string() + "|" + l.dataDir.string() + "|" +
                   (l.besideProgram ? "beside" : "user") + (l.notice.empty() ? "" : "|" + l.notice);
        } catch (const std::exception& e) {
            text = std::string("error: ") + e.what();
        }
        // _exit skips destructors and atexit handlers in the forked copy, so the parent's gtest
        // state and temporary folders are not torn down twice.
        [[maybe_unused]] const auto n = ::write(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[512];
    // The loop reads until the child closes its end, since one read may return only part of the
    // text.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    ::close(fds[0]);
    // The child is reaped, but its exit status is not checked; a failure shows up as a short or
    // empty result.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}

// A temporary root that an unprivileged child can walk, with a program folder and a home.
class ConfigLocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 0755 lets a switched-down child walk into the root. The home gets every permission bit,
        // so that user can also create folders in it.
        fs::permissions(root_.path(), fs::perms(0755));
        fs::create_directories(program());
        fs::create_directories(home());
        fs::permissions(home(), fs::perms::all);
    }
    // Gives the owner full access again after a test that made the program folder read-only.
    void TearDown() override { fs::permissions(program(), fs::perms::owner_all); }
    fs::path program() const { return root_.path() / "program"; }
    fs::path home() const { return root_.path() / "home"; }
    // 0555 clears every write bit, so a non-root child cannot create files there.
    void makeProgramReadOnly() { fs::permissions(program(), fs::perms(0555)); }

    TempDir root_;
};

TEST_F(ConfigLocationTest, ChoosesTheFolderByWhetherTheProgramFolderCanBeWritten) {
    const struct {
        const char* name;
        bool readOnly;
        std::map<std::string, std::optional<std::string>> env;
        std::string expected;  // with @P for the program folder and @H for the home
    } cases[] = {
        {"writable program folder keeps config.ini beside the program",
         false,
         {{"XDG_CONFIG_HOME", "@H/xdg-config"}, {"HOME", "@H"}},
         "@P/config.ini|@P|beside"},
        {"read-only folder uses the XDG folders",
         true,
         {{"XDG_CONFIG_HOME", "@H/xdg-config"}, {"XDG_DATA_HOME", "@H/xdg-data"}, {"HOME", "@H"}},
         "@H/xdg-config/vantrell/config.ini|@H/xdg-data/vantrell|user"},
        {"read-only folder without XDG variables uses the home's defaults",
         true,
         {{"XDG_CONFIG_HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", "@H"}},
         "@H/.config/vantrell/config.ini|@H/.local/share/vantrell|user"},
        {"read-only folder with only XDG_CONFIG_HOME keeps the journal in the home's data",
         true,
         {{"XDG_CONFIG_HOME", "@H/xdg-config"}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", "@H"}},
         "@H/xdg-config/vantrell/config.ini|@H/.local/share/vantrell|user"},
        {"relative XDG folders are ignored",
         true,
         {{"XDG_CONFIG_HOME", "rel/config"}, {"XDG_DATA_HOME", "rel/data"}, {"HOME", "@H"}},
         "@H/.config/vantrell/config.ini|@H/.local/share/vantrell|user"},
        {"without any home the program folder stays",
         true,
         {{"XDG_CONFIG_HOME", std::nullopt},
          {"XDG_DATA_HOME", std::nullopt},
          {"HOME", std::nullopt}},
         "@P/config.ini|@P|beside"},
    };
    // Replaces every @P and @H with the fixture's folders. Each token is two characters long,
    // hence the length of 2 in replace.
    auto expand = [&](std::string s) {
        for (const auto& [token, path] : {std::pair{"@P", program()}, std::pair{"@H", home()}})
            for (auto p = s.find(token); p != std::string::npos; p = s.find(token))
                s.replace(p, 2, path.string());
        return s;
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a writable program folder, because an earlier case may have left
        // it read-only.
        fs::permissions(program(), fs::perms::owner_all | fs::perms(0055));
        if (c.readOnly) makeProgramReadOnly();
        // c is a copy, so expanding its variables leaves the case table as written.
        for (auto& [k, v] : c.env)
            if (v) v = expand(*v);
        const std::string got = chooseInChild(program(), c.readOnly, c.env);
        EXPECT_EQ(got, expand(c.expected));
        const auto parts = expand(c.expected);
        // For a move to the user's folders, both the config file's folder and the data folder must
        // exist after the choice: the first field is the config file and the second is the data
        // folder.
        if (c.readOnly && parts.find("|user") != std::string::npos) {
            EXPECT_TRUE(fs::is_directory(fs::path(parts.substr(0, parts.find('|'))).parent_path()));
            const auto data = parts.substr(parts.find('|') + 1);
            EXPECT_TRUE(fs::is_directory(data.substr(0, data.find('|'))));
        }
        // The program folder starts empty, so any entry found here was made by
        // chooseConfigLocation itself.
        EXPECT_EQ(std::distance(fs::directory_iterator(program()), fs::directory_iterator()), 0)
            << "the write test left a file behind";
    }
}

// Moving off a read-only program folder loses no setting: a config.ini beside the program is
// copied the first time, and never over a user file that exists.
TEST_F(ConfigLocationTest, CarriesTheProgramsConfigOverOnceAndNeverOverwrites) {
    // The setting is carried over from this file.
    std::ofstream(program() / "config.ini") << "[config]\ndazijinedu=500000\n";
    makeProgramReadOnly();
    const std::map<std::string, std::optional<std::string>> env = {
        {"XDG_CONFIG_HOME", (home() / "cfg").string()},
        {"XDG_DATA_HOME", (home() / "data").string()}};
    const fs::path user = home() / "cfg" / "vantrell" / "config.ini";

    // On the first run there is no user file, so the copy beside the program is carried over.
    EXPECT_EQ(chooseInChild(program(), true, env),
              user.string() + "|" + (home() / "data" / "vantrell").string() + "|user");
    EXPECT_EQ(readFile(user), "[config]\ndazijinedu=500000\n");

    // A user file with a different value must come through the next start untouched.
    std::ofstream(user) << "[config]\ndazijinedu=1\n";
    chooseInChild(program(), true, env);
    EXPECT_EQ(readFile(user), "[config]\ndazijinedu=1\n");
}

// A carry-over that cannot be made whole leaves no copy behind, says why, and goes on with the
// config.ini beside the program; the next start tries again.
TEST_F(ConfigLocationTest, ACarryOverThatFailsLeavesNoCopyAndKeepsTheOriginal) {
    // Larger than the file-size limit below, with the webhook section last.
    const std::string original = "[config]\nsmssign=" + std::string(6000, 'x') +
                                 "\n[webhook1]\nurl=https://robot.example/hook\n";
    // Binary mode writes the bytes exactly as given, so the later byte-for-byte comparisons with
    // original hold.
    std::ofstream(program() / "config.ini", std::ios::binary) << original;
    makeProgramReadOnly();
    const fs::path userFolder = home() / "cfg" / "vantrell";
    const std::map<std::string, std::optional<std::string>> env = {
        {"XDG_CONFIG_HOME", (home() / "cfg").string()},
        {"XDG_DATA_HOME", (home() / "data").string()},
        {"HOME", home().string()}};
    const std::string beside = (program() / "config.ini").string();
    const std::string userData = (home() / "data" / "vantrell").string();

    const struct {
        const char* name;
        std::function<void()> prepare;
        std::map<std::string, std::optional<std::string>> env;
        rlim_t fileSizeLimit;
        std::string dataDir;
    } cases[] = {
        {"full disk", [] {}, env, 4096, userData},
        {"read-only config folder",
         [&] {
             // The user config folder exists but cannot be written, so creating the copy in it
             // fails.
             fs::create_directories(userFolder);
             fs::permissions(userFolder, fs::perms(0555));
         },
         env, RLIM_INFINITY, userData},
        {"home that cannot be made",
         [] {},
         {{"XDG_CONFIG_HOME", std::nullopt},
          {"XDG_DATA_HOME", std::nullopt},
          {"HOME", "/nonexistent"}},
         RLIM_INFINITY,
         program().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const std::string got = chooseInChild(program(), true, c.env, c.fileSizeLimit);
        // Every failure keeps the config.ini beside the program and reports the reason in the
        // notice. The data folder still moves to the user's data folder unless no home can be
        // made.
        EXPECT_TRUE(got.starts_with(beside + "|" + c.dataDir + "|beside|无法把配置文件复制到 "))
            << got;
        EXPECT_TRUE(got.ends_with(",继续使用 " + beside)) << got;
        EXPECT_FALSE(fs::exists(userFolder / "config.ini"));
        // A leftover temporary file would show the copy was given up part-way without cleaning up.
        if (fs::is_directory(userFolder)) {
            EXPECT_EQ(std::distance(fs::directory_iterator(userFolder), fs::directory_iterator()),
                      0)
                << "a temporary file was left behind";
        }
        EXPECT_TRUE(readFile(program() / "config.ini") == original) << "the original changed";
        // Restores access for the next case and for the final run.
        fs::permissions(home(), fs::perms::all);
        if (fs::exists(userFolder)) fs::permissions(userFolder, fs::perms::owner_all);
    }

    // Once the disk has room again, the next start carries the whole file over.
    EXPECT_EQ(chooseInChild(program(), true, env),
              (userFolder / "config.ini").string() + "|" + userData + "|user");
    EXPECT_TRUE(readFile(userFolder / "config.ini") == original) << "the carried copy differs";
    // The carried copy can be read and written by its owner only.
    EXPECT_EQ(fs::status(userFolder / "config.ini").permissions(), fs::perms(0600));
}

TEST_F(ConfigLocationTest, APackageMarksItsProgramFolder) {
    // The marker is a file named package-managed in the program folder; the answer must change
    // once it is written.
    EXPECT_FALSE(packageManaged(program()));
    std::ofstream(program() / "package-managed") << "dpkg\n";
    EXPECT_TRUE(packageManaged(program()));
}

}  // namespace
}  // namespace vantrell
