/*
 * POSIX side of the updater's lock and flushing: an exclusive flock on update.lock, and fsync
 * through a read-only descriptor for files and folders.
 */
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/updater/update_lock.h"

namespace vantrell {
namespace fs = std::filesystem;

UpdateLock::UpdateLock(const fs::path& folder) {
    const std::string path = (folder / "update.lock").string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("无法创建 " + path);
    // LOCK_NB makes a second updater fail at once instead of waiting; the lock belongs to the
    // descriptor, so it ends with the destructor's close or the process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        throw std::runtime_error(kUpdaterBusyText);
    }
    handle_ = fd;
}

UpdateLock::~UpdateLock() { close(static_cast<int>(handle_)); }

void syncToDisk(const fs::path& path) {
    // A read-only open also works on a folder, so the same call flushes a folder's entries.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!ok) throw std::runtime_error("无法写入磁盘: " + path.string());
}

}  // namespace vantrell
