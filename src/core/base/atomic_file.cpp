#include "core/base/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrell {
namespace {

[[noreturn]] void cannotWrite(const std::filesystem::path& path, int err) {
    throw std::system_error(err, std::generic_category(), "cannot write " + path.string());
}

// A new file beside path with a name no other writer uses, in this process or another.
int createTemporary(const std::filesystem::path& path, std::string& name) {
    name = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) cannotWrite(path, errno);
    return fd;
}

// The temporary file takes the mode, owner and group of the file it replaces, so a save never
// widens who may read it. A new file stays private to its writer (0600, as created). A group
// that cannot be kept (a writer outside it) loses its rights rather than passing them to the
// writer's own group; an owner that cannot be kept (a writer other than the owner, allowed by
// the group) becomes the writer.
bool keepAccess(int fd, const std::filesystem::path& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0) return errno == ENOENT;
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    mode_t mode = old.st_mode & 0777;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
            mode &= ~static_cast<mode_t>(0070);
    }
    return ::fchmod(fd, mode) == 0;
}

bool writeAll(int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the folder's new entry durable too; a folder that cannot be flushed is not an error.
void syncFolder(const std::filesystem::path& path) {
    const int fd = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Writes content to a temporary file of its own beside path and flushes it to disk, then puts
// it in place with `place` (0 or an errno), which takes the temporary file away. The temporary
// file never outlives the call. A private file stays as created (0600) rather than taking the
// access of the file it replaces.
template <class Place>
void writeThenPlace(const std::filesystem::path& path, std::string_view content, Place place,
                    bool keepPrivate = false) {
    std::string tmp;
    const int fd = createTemporary(path, tmp);
    bool ok = (keepPrivate || keepAccess(fd, path)) && writeAll(fd, content) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok) err = place(tmp), ok = err == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        cannotWrite(path, err);
    }
    syncFolder(path);
}

}  // namespace

namespace {

int renameOver(const std::string& tmp, const std::filesystem::path& path) {
    return std::rename(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
    writeThenPlace(path, content, [&](const std::string& tmp) { return renameOver(tmp, path); });
}

void writePrivateFileAtomically(const std::filesystem::path& path, std::string_view content) {
    writeThenPlace(
        path, content, [&](const std::string& tmp) { return renameOver(tmp, path); }, true);
}

bool createFileAtomically(const std::filesystem::path& path, std::string_view content) {
    bool created = true;
    writeThenPlace(path, content, [&](const std::string& tmp) {
        const int err = ::link(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
        ::unlink(tmp.c_str());
        created = err == 0;
        return err == EEXIST ? 0 : err;
    });
    return created;
}

}  // namespace vantrell
