/*
 * Wraps SQLite's current default file layer in one whose only new behaviour is counting syncs of
 * write-ahead-log files; every other call is forwarded to the wrapped layer. The constructor
 * copies the real layer, replaces only xOpen and registers the copy as default; xOpen stores the
 * real file object right after a small header inside SQLite's allocation and installs forwarding
 * methods. The destructor restores the real layer as default, and a static pointer lets the sync
 * hook find the live instance.
 */
#pragma once

#include <atomic>
#include <stdexcept>

#include <sqlite3.h>

namespace vantrell::testing {

// SQLite's default file layer, counting the syncs of write-ahead logs (the -wal files): each
// flush of a commit to the disk. Installed as the default layer while it lives, so every
// connection opened meanwhile goes through it. One at a time.
class SyncCountingVfs {
  public:
    SyncCountingVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        // A second live instance is refused, because the static pointer holds only one.
        if (!real_ || active_) throw std::logic_error("no SQLite file layer to wrap");
        // Copying the whole struct keeps the real layer's delete, access and other layer-wide
        // calls; only file opening is replaced.
        vfs_ = *real_;
        // SQLite allocates this many bytes per open file: the File header followed by room for the
        // real layer's own file object.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.zName = "vantrell-sync-counting";
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        active_ = this;
        // The second argument makes this layer the default, so connections opened without naming a
        // layer use it.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCountingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the real layer again makes it the default once more.
        sqlite3_vfs_register(real_, 1);
        active_ = nullptr;
    }
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    int walSyncs() const { return walSyncs_; }

  private:
    // base must stay the first member so the sqlite3_file pointer SQLite passes can be cast to
    // File.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool wal;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<SyncCountingVfs*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        // The real file object starts right after the header, in the extra bytes szOsFile
        // reserved.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        // The open flags tell write-ahead-log files apart from the database and journal files.
        file->wal = (flags & SQLITE_OPEN_WAL) != 0;
        const int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
        // A null method table tells SQLite not to call close; it copies the real layer's choice so
        // a failed open is not closed twice.
        file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
        return rc;
    }

    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
        return real(f)->pMethods->xRead(real(f), p, n, at);
    }
    static int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        return real(f)->pMethods->xWrite(real(f), p, n, at);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        return real(f)->pMethods->xTruncate(real(f), size);
    }
    static int sync(sqlite3_file* f, int flags) {
        // The File has no pointer back to its layer, so the count goes to the active instance, and
        // only while one exists.
        if (reinterpret_cast<File*>(f)->wal && active_) ++active_->walSyncs_;
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    }
    static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file* f, int level) {
        return real(f)->pMethods->xUnlock(real(f), level);
    }
    static int checkReservedLock(sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    }
    static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) {
        return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
    }
    static int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
        return real(f)->pMethods->xFetch(real(f), at, n, p);
    }
    static int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
        return real(f)->pMethods->xUnfetch(real(f), at, p);
    }

    // Version 3 of the method table, which includes the shared-memory and memory-map entries that
    // write-ahead-log mode uses; every entry forwards to the real file.
    static constexpr sqlite3_io_methods kMethods = {
        3,
        &close,
        &read,
        &write,
        &truncate,
        &sync,
        &fileSize,
        &lock,
        &unlock,
        &checkReservedLock,
        &fileControl,
        &sectorSize,
        &deviceCharacteristics,
        &shmMap,
        &shmLock,
        &shmBarrier,
        &shmUnmap,
        &fetch,
        &unfetch,
    };

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    // Atomic because connections on other threads may sync while the test reads the count.
    std::atomic<int> walSyncs_{0};
    static inline SyncCountingVfs* active_ = nullptr;
};

}  // namespace vantrell::testing
