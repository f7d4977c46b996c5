#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrell {

// True when the arguments ask for the headless mode ("--headless").
bool wantsHeadless(const std::vector<std::string>& args);

// The headless mode's options, as its usage shows them.
inline constexpr const char* kHeadlessOptions =
    "--cookie-file PATH [--config FILE] [--snapshot PATH] [--journal PATH|URL] "
    "[--run-for SECONDS]";

// The usage of vantrell-headless, one line.
std::string headlessUsage();

// The monitor without a window and without a display:
//   --headless --cookie-file PATH [--config FILE] [--snapshot PATH] [--journal PATH|URL]
//   [--run-for SECONDS]
// Returns the process exit status: 0 after a stop (SIGTERM, SIGINT, the end of --run-for); 2
// when the cookie holds no back-office session, 3 when another monitor works with the same
// settings file, 64 for bad options or a cookie file that other users can read. A start that
// fails (the back office not reachable) is tried again, with growing waits, until it succeeds.
int runHeadless(const std::vector<std::string>& args, const std::filesystem::path& exeDir);

}  // namespace vantrell
