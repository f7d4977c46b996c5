#include "core/base/settings_lock.h"

#include <system_error>

namespace vantrell {
namespace fs = std::filesystem;

fs::path settingsLockFile(const fs::path& settingsFile) {
    // The folder is resolved, the name kept: a settings file that is a link is replaced by a
    // plain file at its first save, and must keep its lock file.
    const fs::path file = fs::absolute(settingsFile);
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(file.parent_path(), ec);
    if (ec) folder = file.parent_path().lexically_normal();
    return folder / (file.filename().string() + ".lock");
}

std::unique_ptr<FileLock> openSettingsLock(const fs::path& settingsFile) {
    // Whoever may write the settings file may take its locks; nobody else may open the lock
    // file for writing.
    std::error_code ec;
    const auto status = fs::status(settingsFile, ec);
    const unsigned mode = ec || !fs::exists(status)
                              ? 0600u
                              : (static_cast<unsigned>(status.permissions()) & 0666u) | 0600u;
    return std::make_unique<FileLock>(settingsLockFile(settingsFile), mode);
}

}  // namespace vantrell
