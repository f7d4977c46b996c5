#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrell {

// The headless mode's settings, as its command line gives them.
struct HeadlessOptions {
    std::string cookie;  // the session cookie's text: a secret
    // The file the cookie came from, watched for a new session; none for standard input.
    std::optional<std::filesystem::path> cookieFile;
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> snapshot;
    std::optional<std::string> journal;  // a journal file or URL in place of [journal] "url"
    std::optional<double> runFor;        // seconds; none: until a stop signal
};

// The monitor without a window and without a display. Returns the process exit status: 0 after
// a stop (SIGTERM, SIGINT, the end of runFor); 2 when the cookie holds no back-office session at
// the start, 3 when another monitor works with the same settings file. A start that fails (the
// back office not reachable) is tried again, with growing waits, until it succeeds. An expired
// session does not end it: the figures are marked stale, and a cookie file replaced with another
// session hands that session to the workers. Every stop, and an error that ends the monitor
// (exit status 1), is told to the webhooks as "监控已停止:" + reason, waiting at most 3 s.
int runHeadless(const HeadlessOptions& options, const std::filesystem::path& exeDir);

}  // namespace vantrell
