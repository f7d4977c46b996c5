#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "core/base/file_lock.h"

namespace vantrell {
namespace {

// Open file description locks: owned by the opening, not by the process, so closing another
// descriptor of the same file elsewhere in the process keeps them.
int setLock(int fd, int command, int slot) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = slot;
    range.l_len = 1;
    return ::fcntl(fd, command, &range);
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, unsigned mode) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                          static_cast<mode_t>(mode));
    if (fd < 0) throw std::system_error(errno, std::generic_category(), lockFile.string());
    handle_ = fd;
}

FileLock::~FileLock() { ::close(static_cast<int>(handle_)); }

bool FileLock::tryLock(int slot) {
    if (setLock(static_cast<int>(handle_), F_OFD_SETLK, slot) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw std::system_error(errno, std::generic_category(), "lock");
}

void FileLock::lock(int slot) {
    while (setLock(static_cast<int>(handle_), F_OFD_SETLKW, slot) != 0)
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "lock");
}

}  // namespace vantrell
