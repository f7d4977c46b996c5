/*
 * Finishes or undoes an update placement left half done and reports the outcome as one log line.
 * At start the intent file is looked for first, then the update lock is taken, recoverPlacement
 * settles the placement, leftover temporary entries are swept from the updater's folder, and any
 * exception becomes the reported line.
 */
#include "core/updater/interrupted_update.h"

#include <system_error>

#include "core/updater/manifest.h"
#include "core/updater/placement.h"
#include "core/updater/placement_intent.h"
#include "core/updater/update_lock.h"
#include "core/updater/update_log.h"

namespace vantrell {
namespace fs = std::filesystem;
namespace {

// Staging folders and temporary files of work cut short: "<name>.<random hex>.tmp".
void removeLeftovers(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code ignored;
        // Any entry ending in .tmp, file or folder, goes with its contents; an error on one entry
        // does not stop the sweep.
        if (it->path().extension() == ".tmp") fs::remove_all(it->path(), ignored);
    }
}

}  // namespace

fs::path updateIntentFile(const fs::path& installDir) {
    return updateFolder(installDir) / kIntentFileName;
}

std::string settleInterruptedUpdate(const fs::path& installDir) {
    const Recovery r = recoverPlacement(updateIntentFile(installDir), installDir);
    removeLeftovers(updateFolder(installDir));
    switch (r) {
        case Recovery::None:
            return {};
        case Recovery::Finished:
            // Passing "0" as the built-in version makes the line report only the recorded version,
            // or 0 when none is recorded.
            return "上次中断的升级已完成,已安装版本 " + installedVersion(installDir, "0");
        case Recovery::RolledBack:
            return "上次中断的升级已撤销,程序保持升级前的版本";
    }
    return {};
}

std::string settleInterruptedUpdateAtStart(const fs::path& installDir, std::string_view builtIn) {
    std::error_code ec;
    // Without an intent file nothing was cut short, so the lock is not even taken.
    if (!fs::exists(updateIntentFile(installDir), ec)) return {};
    try {
        const UpdateLock lock(updateFolder(installDir));
        std::string line = settleInterruptedUpdate(installDir);
        // The placement may have replaced this very program.
        if (!line.empty() && compareVersions(installedVersion(installDir, builtIn), builtIn) > 0)
            line += ",请重新启动程序";
        return line;
    } catch (const std::exception& e) {
        return std::string("上次中断的升级未能处理:") + e.what();
    }
}

}  // namespace vantrell
