#pragma once

#include <cstdint>
#include <filesystem>

namespace vantrell {

// An advisory lock on single bytes of a lock file. A lock belongs to this object's own opening
// of the file, not to the process: two objects in one process exclude each other as two
// processes do. Locks on different bytes are independent. Closing the file (the end of this
// object, or of the process, also in a crash) lets go of every lock it holds.
class FileLock {
  public:
    // Opens lockFile, creating it with mode (less the umask) when it is missing. Throws
    // std::system_error when it can be neither opened nor created.
    FileLock(const std::filesystem::path& lockFile, unsigned mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on byte `slot`; false when another holder has it.
    bool tryLock(int slot);
    // Takes the lock on byte `slot`, waiting while another holder has it.
    void lock(int slot);

  private:
    std::intptr_t handle_;
};

}  // namespace vantrell
