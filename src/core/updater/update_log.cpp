/*
 * Locates the updater's folder and log, which differ per platform. Appending reads the whole log,
 * adds one timestamped line and renames a rewritten copy over the old file.
 */
#include "core/updater/update_log.h"

#include <fstream>
#include <iterator>

#include "core/base/clock.h"
#include "core/base/logger.h"

namespace vantrell {
namespace fs = std::filesystem;

const char* updateFolderName() {
#ifdef _WIN32
    return "update";
#else
    return "updates";
#endif
}

fs::path updateFolder(const fs::path& installDir) { return installDir / updateFolderName(); }

fs::path updateLogPath(const fs::path& installDir) {
    return updateFolder(installDir) / "update.log";
}

void appendUpdateLog(const fs::path& installDir, const std::string& text) {
    try {
        const fs::path file = updateLogPath(installDir);
        fs::create_directories(file.parent_path());
        std::string content;
        // A missing or unreadable log simply starts empty.
        if (std::ifstream in{file, std::ios::binary})
            content.assign(std::istreambuf_iterator<char>(in), {});
        content += formatLogLine(Clock::instance().now(), text) + "\n";
        const fs::path tmp = file.string() + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << content;
            // On a failed write the rename is skipped, so the previous log stays as it was.
            if (!out) return;
        }
        // The rename replaces the old log in one step, so the log is never seen half written.
        fs::rename(tmp, file);
    } catch (...) {
        // Nowhere else to report to; the window shows the reason.
    }
}

}  // namespace vantrell
