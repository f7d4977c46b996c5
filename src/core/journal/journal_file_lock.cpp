/*
 * Implements the journal's lock as two layers taken in order. The first is a shared_mutex shared
 * by every JournalFileLock of this process on the same lock file; the second is flock() on the
 * lock file's own descriptor. lock and lock_shared take the in-process mutex first and flock
 * second, and the unlocks release them in reverse. A thread therefore never holds flock without
 * the mutex.
 */
#include "core/journal/journal_file_lock.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/journal/journal_store.h"

namespace vantrell {
namespace {

// The in-process part of each lock file's lock, by the lock file's full path.
std::shared_ptr<std::shared_mutex> threadLockOf(const std::filesystem::path& lockFile) {
    static std::mutex guard;
    static std::map<std::string, std::weak_ptr<std::shared_mutex>> locks;
    std::error_code ec;
    // Paths are canonicalised so that two spellings of one lock file share a mutex; when that
    // fails, an absolute, normalised path is used instead.
    auto key = std::filesystem::weakly_canonical(lockFile, ec);
    if (ec) key = std::filesystem::absolute(lockFile, ec).lexically_normal();
    std::lock_guard lock(guard);
    // Entries whose mutex no holder keeps any more are dropped on each call, so the map stays
    // small.
    for (auto it = locks.begin(); it != locks.end();)
        it = it->second.expired() ? locks.erase(it) : std::next(it);
    auto& slot = locks[key.string()];
    auto shared = slot.lock();
    if (!shared) {
        shared = std::make_shared<std::shared_mutex>();
        slot = shared;
    }
    return shared;
}

}  // namespace

JournalFileLock::JournalFileLock(const std::filesystem::path& journal) {
    const std::filesystem::path file = journal.string() + ".lock";
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Another user's lock file, of a journal shared on one machine: reading is enough to lock.
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw JournalError("无法打开报警记录的锁文件 " + file.string() + ": " +
                           std::strerror(errno));
    threads_ = threadLockOf(file);
}

JournalFileLock::~JournalFileLock() { ::close(fd_); }

void JournalFileLock::take(int operation) {
    while (::flock(fd_, operation) != 0 && errno == EINTR) {
    }
}

void JournalFileLock::lock() {
    threads_->lock();
    take(LOCK_EX);
}

void JournalFileLock::unlock() {
    take(LOCK_UN);
    threads_->unlock();
}

void JournalFileLock::lock_shared() {
    threads_->lock_shared();
    take(LOCK_SH);
}

void JournalFileLock::unlock_shared() {
    take(LOCK_UN);
    threads_->unlock_shared();
}

}  // namespace vantrell
