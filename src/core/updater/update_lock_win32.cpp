#include <string>

#include <windows.h>

#include "core/updater/update_lock.h"

namespace vantrell {
namespace fs = std::filesystem;
namespace {

// The path as UTF-8 for a message: path::string() would use the ANSI code page, and throws
// for a name it cannot represent.
std::string pathText(const fs::path& path) {
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

}  // namespace

UpdateLock::UpdateLock(const fs::path& folder) {
    const fs::path path = folder / "update.lock";
    // No sharing: a second updater cannot open the file while this one holds it. The file goes
    // with the last handle, also when the process ends.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) throw std::runtime_error(kUpdaterBusyText);
        throw std::runtime_error("无法创建 " + pathText(path));
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

UpdateLock::~UpdateLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

void syncToDisk(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return;  // a folder's entries cannot be flushed on Windows
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("无法写入磁盘: " + pathText(path));
    const BOOL ok = FlushFileBuffers(h);
    CloseHandle(h);
    if (!ok) throw std::runtime_error("无法写入磁盘: " + pathText(path));
}

}  // namespace vantrell
