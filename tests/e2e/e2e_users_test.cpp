/*
 * Drives the headless program's --user command line against one fresh SQLite journal, step after
 * step, checking each run's exit status, a part of its standard output and error, and that no
 * password text is echoed. The steps share the journal, so each one sees what the earlier ones
 * left: the failures depend on the adds before them, and "list" expects exactly the two users that
 * were added. At the end the journal is opened directly to check who remains and with which
 * password.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/console/journal_users.h"
#include "core/console/password_hash.h"
#include "core/journal/sqlite_store.h"
#include "e2e/e2e_harness.h"
#include "support/files.h"

namespace vantrell::e2e {
namespace {

using namespace std::chrono_literals;

struct CommandRun {
    Exit exit;
    std::string out, err;
};

// vantrell-headless with args and `input` on its standard input.
CommandRun headless(const TempDir& dir, const std::string& input, std::vector<std::string> args) {
    testing::writeFile(dir.path() / "stdin.txt", input);
    // $0 is the program and $1 the input file: shift drops the file from the arguments, and exec
    // replaces the shell with the program reading that file on standard input, so the exit status
    // seen is the program's own.
    std::vector<std::string> argv = {"/bin/sh", "-c", R"(f=$1; shift; exec "$0" "$@" < "$f")",
                                     std::string(VANTRELL_BIN_DIR) + "/vantrell-headless",
                                     (dir.path() / "stdin.txt").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, {}, dir.path() / "out.txt", dir.path() / "err.txt");
    // The wait is bounded by scaled(20s), so a step that blocks fails the test instead of hanging
    // it.
    CommandRun r{child.wait(scaled(20s)), {}, {}};
    r.out = readFile(dir.path() / "out.txt");
    r.err = readFile(dir.path() / "err.txt");
    return r;
}

TEST(E2eUsers, TheCommandLineAddsListsChangesAndRemovesConsoleUsers) {
    TempDir dir("e2e-users");
    const std::string journal = (dir.path() / "journal.sqlite").string();
    testing::writeFile(dir.path() / "config.ini", "");
    const std::vector<std::string> where = {"--config", (dir.path() / "config.ini").string(),
                                            "--journal", journal};
    // Appends the same --config and --journal to every step, so all steps act on one journal.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), where.begin(), where.end());
        return args;
    };
    struct Step {
        std::string what;
        std::string input;
        std::vector<std::string> args;
        int status;
        std::string out;  // a part of standard output
        std::string err;  // a part of standard error
    };
    // Usage errors (no role, a made-up role or verb) end with status 64 and refused operations
    // with 1. "add an admin" feeds its password with no trailing newline, and "no password at all"
    // feeds empty input.
    const Step steps[] = {
        {"add an operator", "银价3800涨了\n", with({"--user", "add", "王芳", "--role", "operator"}),
         0, "已添加用户 王芳 (operator)", ""},
        {"add an admin", "long enough", with({"--user", "add", "admin", "--role", "admin"}), 0,
         "已添加用户 admin", ""},
        {"the name is taken", "another one\n", with({"--user", "add", "王芳", "--role", "viewer"}),
         1, "", "用户已存在: 王芳"},
        {"a short password", "short\n", with({"--user", "add", "李强", "--role", "viewer"}), 1, "",
         "密码至少8个字符"},
        {"no password at all", "", with({"--user", "add", "李强", "--role", "viewer"}), 1, "",
         "没有读到密码"},
        {"no role", "long enough\n", with({"--user", "add", "李强"}), 64, "", "--role"},
        {"a made-up role", "long enough\n", with({"--user", "add", "李强", "--role", "root"}), 64,
         "", "--role"},
        {"a made-up verb", "", with({"--user", "grant", "李强"}), 64, "", "usage:"},
        {"list", "", with({"--user", "list"}), 0, "admin\tadmin\n王芳\toperator\n", ""},
        {"a new password", "a new password\n", with({"--user", "passwd", "王芳"}), 0,
         "已修改用户 王芳 的密码", ""},
        {"a new password of nobody", "a new password\n", with({"--user", "passwd", "nobody"}), 1,
         "", "没有此用户: nobody"},
        {"remove", "", with({"--user", "remove", "admin"}), 0, "已删除用户 admin", ""},
        {"remove again", "", with({"--user", "remove", "admin"}), 1, "", "没有此用户: admin"},
    };
    for (const Step& s : steps) {
        const CommandRun r = headless(dir, s.input, s.args);
        EXPECT_TRUE(r.exit.exited) << s.what;
        EXPECT_EQ(r.exit.status, s.status) << s.what << ": " << r.err;
        // An empty s.out or s.err is found at position 0 of any string, so a step with an empty
        // part checks nothing on that stream.
        EXPECT_NE(r.out.find(s.out), std::string::npos) << s.what << ": " << r.out;
        EXPECT_NE(r.err.find(s.err), std::string::npos) << s.what << ": " << r.err;
        // The passwd steps feed "a new password\n", which ends in this text, so an echo of that
        // input would show up here.
        EXPECT_EQ((r.out + r.err).find("password\n"), std::string::npos) << "no password shown";
    }
    // After the steps only 王芳 remains, since admin was removed; her hash must match the passwd
    // step's password without its newline.
    JournalUsers users(std::make_unique<SqliteStore>(journal));
    const auto wang = users.findUser("王芳");
    ASSERT_TRUE(wang);
    EXPECT_TRUE(passwordMatches(wang->passwordHash, "a new password"));
    EXPECT_EQ(users.users().size(), 1u);
}

}  // namespace
}  // namespace vantrell::e2e
