#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/base/logger.h"

namespace vantrell {

// The headless monitor's cookie file, watched for a new session while the monitor runs. Once a
// second it compares the file's identity (inode, size, modification time, and the change time,
// so that a refused file made private with chmod is taken); when that has changed and held for
// one look, the file is read as at the start (readCookieFile, with its safety
// checks). A file that holds another session gives that cookie; an unsafe or unreadable file,
// or one without "DWRSESSIONID", gives one log line and the old session stays. The cookie is
// never logged.
class CookieFileWatch {
  public:
    using Clock = std::chrono::steady_clock;
    CookieFileWatch(std::filesystem::path file, std::string cookie, Logger& logger);

    // Called often from the main loop; looks at the file at most once a second. The new
    // session's cookie when the file has just been replaced with one.
    std::optional<std::string> check(Clock::time_point now);

    struct Identity {
        std::uint64_t inode = 0, size = 0;
        std::int64_t mtimeNs = 0, ctimeNs = 0;
        bool exists = false;
        bool operator==(const Identity&) const = default;
    };

  private:
    std::optional<std::string> take();

    const std::filesystem::path file_;
    std::string cookie_;
    Logger& logger_;
    Identity taken_;  // of the file last read (or found at the start)
    Identity seen_;   // at the last look
    Clock::time_point nextLook_{};
};

}  // namespace vantrell
