/*
 * Implements FileLock with Win32 byte-range locks. The constructor opens or creates the lock file
 * and keeps its handle, and each slot is an exclusive lock on the single byte at offset slot,
 * taken either without waiting or by blocking. Failures other than a lock held elsewhere throw
 * std::system_error with the last Windows error.
 */
#include <string>
#include <system_error>

#include <windows.h>

#include "core/base/file_lock.h"

namespace vantrell {
namespace {

HANDLE handleOf(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

bool lockByte(std::intptr_t h, int slot, DWORD flags) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(slot);
    // One byte at offset slot, with both high-order words zero.
    return LockFileEx(handleOf(h), LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0, &at) != 0;
}

[[noreturn]] void failed(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

// Byte-range locks belong to the handle: a second handle, in this process or another, waits.
FileLock::FileLock(const std::filesystem::path& lockFile, unsigned /*mode*/) {
    // Read, write and delete sharing lets other holders open the same file, and OPEN_ALWAYS
    // creates it when missing; the mode argument goes unused here.
    const HANDLE h = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) failed("cannot open the lock file");
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

FileLock::~FileLock() { CloseHandle(handleOf(handle_)); }

bool FileLock::tryLock(int slot) {
    if (lockByte(handle_, slot, LOCKFILE_FAIL_IMMEDIATELY)) return true;
    if (GetLastError() == ERROR_LOCK_VIOLATION) return false;
    failed("lock");
}

void FileLock::lock(int slot) {
    if (!lockByte(handle_, slot, 0)) failed("lock");
}

}  // namespace vantrell
