/*
 * Reads the back-office session cookie from a file, or from standard input when the name is "-",
 * trimming trailing newlines, carriage returns and spaces. On POSIX the file is opened without
 * following a link or blocking. It is then checked to be a regular file, owned by the user or by
 * root, with no access for group or others, and only after that is it read. The descriptor is
 * closed on every path. On Windows the file is read as it is.
 */
#include "core/runtime/cookie_file.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>

#ifdef _WIN32
#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantrell {
namespace {

std::string withoutTrailingBreaks(std::string c) {
    while (!c.empty() && (c.back() == '\n' || c.back() == '\r' || c.back() == ' ')) c.pop_back();
    return c;
}

#ifndef _WIN32
// Why the opened file must not be used, or empty.
std::string unsafeReason(int fd, const std::string& file) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "the cookie file " + file + " cannot be checked";
    if (!S_ISREG(st.st_mode)) return "the cookie file " + file + " is not a regular file";
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return "the cookie file " + file +
               " belongs to another user; it holds the back-office session. Keep it in a file "
               "of your own";
    // 077 covers every group and other bit: mode 0640 fails and 0600 passes.
    if ((st.st_mode & 077) != 0)
        return "the cookie file " + file +
               " can be read by other users; it holds the back-office session. Make it private: "
               "chmod 600 " +
               file;
    return {};
}

std::string readOpened(int fd, const std::string& file) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return text;
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot read " + file + ": " + std::strerror(errno));
        text.append(buf, static_cast<std::size_t>(n));
    }
}
#endif

}  // namespace

std::string readCookieFile(const std::string& file) {
    if (file == "-") {
        std::ostringstream s;
        s << std::cin.rdbuf();
        return withoutTrailingBreaks(s.str());
    }
#ifdef _WIN32
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file);
    return withoutTrailingBreaks(std::string(std::istreambuf_iterator<char>(in), {}));
#else
    // O_NONBLOCK: a named pipe in the file's place must not hold the start; it is refused below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // With O_NOFOLLOW, a symbolic link as the last path component fails the open with ELOOP, which
    // is reported as unsafe rather than unreadable.
    if (fd < 0 && errno == ELOOP)
        throw UnsafeCookieFile("the cookie file " + file +
                               " is a symbolic link; name the file itself");
    if (fd < 0) throw std::runtime_error("cannot read " + file + ": " + std::strerror(errno));
    try {
        if (const std::string why = unsafeReason(fd, file); !why.empty())
            throw UnsafeCookieFile(why);
        std::string text = readOpened(fd, file);
        ::close(fd);
        return withoutTrailingBreaks(std::move(text));
    } catch (...) {
        ::close(fd);
        throw;
    }
#endif
}

}  // namespace vantrell
