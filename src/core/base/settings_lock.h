#pragma once

#include <filesystem>
#include <memory>

#include "core/base/file_lock.h"

namespace vantrell {

// The locks of a settings file live in its lock file, "config.ini.lock" beside it: the
// settings file itself is replaced on every save and cannot carry a lock. One byte is held by
// the monitor working with the file for its whole life; another by whoever saves the file,
// around the read, change and write, so two savers never lose each other's keys.
enum SettingsLockSlot : int { kInstanceSlot = 0, kSaveSlot = 1 };

// The lock file of settingsFile. Every spelling of one file gives the same lock file.
std::filesystem::path settingsLockFile(const std::filesystem::path& settingsFile);

// Opens the lock file of settingsFile, creating it private to those who may write the
// settings file. Throws std::system_error when it cannot.
std::unique_ptr<FileLock> openSettingsLock(const std::filesystem::path& settingsFile);

}  // namespace vantrell
