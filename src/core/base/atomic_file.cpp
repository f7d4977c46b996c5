#include "core/base/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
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

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
    std::string tmp;
    const int fd = createTemporary(path, tmp);
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        cannotWrite(path, err);
    }
}

}  // namespace vantrell
