/*
 * Inspects a journal path without opening it as a database: its device and inode via stat, and its
 * first sixteen bytes compared with the SQLite header.
 */
#include "core/journal/journal_file.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrell {
namespace {

constexpr std::array<char, 16> kSqliteMagic = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                               'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file) {
    struct stat st {};
    // Any stat failure, not only a missing file, gives no identity.
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

JournalFileContent journalFileContent(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? JournalFileContent::Missing : JournalFileContent::Unreadable;
    std::array<char, kSqliteMagic.size()> head{};
    std::size_t got = 0;
    // Reads until the buffer is full or the file ends, retrying reads interrupted by a signal.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return JournalFileContent::Unreadable;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == 0) return JournalFileContent::Empty;
    // A file shorter than the header, say ten bytes, counts as Other rather than Sqlite; a header
    // that differs in any byte does too.
    return got == head.size() && std::memcmp(head.data(), kSqliteMagic.data(), head.size()) == 0
               ? JournalFileContent::Sqlite
               : JournalFileContent::Other;
}

}  // namespace vantrell
