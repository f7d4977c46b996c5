#include "core/updater/update_lock.h"

#include <cstdint>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vantrell {
namespace fs = std::filesystem;

namespace {
const char* kBusy = "另一个升级程序正在运行";
}

#ifdef _WIN32

UpdateLock::UpdateLock(const fs::path& folder) {
    // No sharing: a second updater cannot open the file while this one holds it.
    const HANDLE h = CreateFileW((folder / "update.lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error(kBusy);
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

UpdateLock::~UpdateLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

void syncToDisk(const fs::path& path) {
    if (fs::is_directory(path)) return;  // folders cannot be flushed on Windows
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("无法写入磁盘: " + path.string());
    const bool ok = FlushFileBuffers(h);
    CloseHandle(h);
    if (!ok) throw std::runtime_error("无法写入磁盘: " + path.string());
}

#else

UpdateLock::UpdateLock(const fs::path& folder) {
    const std::string path = (folder / "update.lock").string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("无法创建 " + path);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        throw std::runtime_error(kBusy);
    }
    handle_ = fd;
}

UpdateLock::~UpdateLock() { close(static_cast<int>(handle_)); }

void syncToDisk(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!ok) throw std::runtime_error("无法写入磁盘: " + path.string());
}

#endif

fs::path uniqueTempName(const fs::path& file) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string tag;
    for (std::uint64_t v = random(), i = 0; i < 12; ++i, v >>= 4) tag += hex[v & 15];
    fs::path out = file;
    out += "." + tag + ".tmp";
    return out;
}

}  // namespace vantrell
