/*
 * Runs the simulator executable as a child process with its stdout on a pipe and reads the first
 * line it prints. If that line announces a port, the test fetches the login page there. The child
 * is then stopped with SIGTERM and must exit with status 0.
 */
#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The demo starts the executable with --port 0 and waits for its first line.
TEST(SimProcessTest, ExecutableAnnouncesItsPortAndServesTheLoginPage) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string exe = std::string(VANTRELL_BIN_DIR) + "/backoffice-sim";
        execl(exe.c_str(), exe.c_str(), "--port", "0", "--churn", "fast",
              static_cast<char*>(nullptr));
        // This is reached only when execl fails. _exit ends the forked copy without running its
        // atexit handlers or gtest teardown.
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char ch = 0;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(out[0]);

    std::smatch m;
    const bool announced =
        std::regex_match(line, m, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))"));
    if (announced) {
        httplib::Client client("127.0.0.1", std::stoi(m[1]));
        client.set_read_timeout(5, 0);
        auto res = client.Get("/member/logon.jsp");
        EXPECT_TRUE(res);
        if (res) {
            EXPECT_EQ(res->status, 200);
        }
    }
    // The child is stopped and reaped before the assertion on the announcement, so a failing
    // ASSERT does not leave it running.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(announced) << line;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ends cleanly on SIGTERM";
}

}  // namespace
