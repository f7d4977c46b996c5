/*
 * Appends timestamped lines to update/update.log in the install folder. Each call reads the whole
 * file, adds one line and rewrites it through a temporary file. Every error is swallowed.
 */
#include "updater/update_log.h"

#include <fstream>
#include <iterator>

#include "shell/clock.h"
#include "shell/logger.h"

namespace vantrell {
namespace fs = std::filesystem;

fs::path updateLogPath(const fs::path& installDir) { return installDir / "update" / "update.log"; }

void appendUpdateLog(const fs::path& installDir, const std::string& text) {
    try {
        const fs::path file = updateLogPath(installDir);
        fs::create_directories(file.parent_path());
        std::string content;
        // A missing file starts with empty content.
        if (std::ifstream in{file, std::ios::binary})
            content.assign(std::istreambuf_iterator<char>(in), {});
        content += formatLogLine(Clock::instance().now(), text) + "\n";
        const fs::path tmp = file.string() + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << content;
            // On a failed write the rename is skipped and the log stays as it was.
            if (!out) return;
        }
        // The file is replaced only after the full new content has been written.
        fs::rename(tmp, file);
    } catch (...) {
        // Nowhere else to report to; the window shows the reason.
    }
}

}  // namespace vantrell
