#pragma once

#include <filesystem>
#include <memory>
#include <shared_mutex>

namespace vantrell {

// The lock of a journal file, held in "<journal>.lock" beside it, between the threads of this
// process and between processes. A connection holds it alone while it opens the file and
// shared while it writes; setting a damaged file aside holds it alone, so no connection opens
// or writes the file while it is being moved. Each object is one holder (SharedMutex-like, for
// std::shared_lock and std::unique_lock); the lock dies with the process.
class JournalFileLock {
  public:
    // Opens the lock file, creating it; throws JournalError when it cannot.
    explicit JournalFileLock(const std::filesystem::path& journal);
    ~JournalFileLock();
    JournalFileLock(const JournalFileLock&) = delete;
    JournalFileLock& operator=(const JournalFileLock&) = delete;

    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

  private:
    void take(int operation);

    int fd_ = -1;
    // Shared by the holders of this process: flock() alone does not part the threads of one
    // process on every file system.
    std::shared_ptr<std::shared_mutex> threads_;
};

}  // namespace vantrell
