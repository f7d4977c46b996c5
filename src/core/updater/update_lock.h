#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace vantrell {

// What a second updater on one installation says.
inline constexpr const char* kUpdaterBusyText = "另一个升级程序正在运行";

// Held by the one updater at work on an installation: an exclusive lock on "update.lock" in
// the updater's folder, released when the object (or the process) ends.
class UpdateLock {
  public:
    // Throws std::runtime_error when another updater holds the lock or no lock file can be made.
    explicit UpdateLock(const std::filesystem::path& folder);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

  private:
    std::intptr_t handle_ = -1;
};

// A name beside `file` that no other writer picks: "<file>.<random hex>.tmp".
std::filesystem::path uniqueTempName(const std::filesystem::path& file);

// Forces a written file, or a folder's entries, to the disk. Throws std::runtime_error.
void syncToDisk(const std::filesystem::path& path);

// Writes `data` to a temporary file beside `file`, flushes it, renames it over `file` and
// flushes the folder: `file` is the old or the new one whatever happens. Throws
// std::runtime_error; the temporary file is then removed.
void writeFileDurably(const std::filesystem::path& file, std::string_view data);

}  // namespace vantrell
