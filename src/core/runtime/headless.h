#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrell {

// True when the arguments ask for the headless mode ("--headless").
bool wantsHeadless(const std::vector<std::string>& args);

// The monitor without a window and without a display:
//   --headless --cookie-file PATH [--config FILE] [--snapshot PATH] [--journal PATH|URL]
//   [--run-for SECONDS]
// Returns the process exit status (2 when the cookie holds no back-office session, 3 when
// another monitor works with the same settings file).
int runHeadless(const std::vector<std::string>& args, const std::filesystem::path& exeDir);

}  // namespace vantrell
