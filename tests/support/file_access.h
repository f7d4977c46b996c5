#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrell::testing {

// Mode, owner and group of a file.
struct FileAccess {
    unsigned mode;
    unsigned uid, gid;
    bool operator==(const FileAccess&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FileAccess& a) {
    return out << std::oct << a.mode << std::dec << " " << a.uid << ":" << a.gid;
}

inline FileAccess accessOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {0, 0, 0};
    return {static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
            static_cast<unsigned>(st.st_gid)};
}

// The umask for one scope.
class UmaskScope {
  public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

  private:
    mode_t old_;
};

// A file's state before it is rewritten: its mode, whether another user owns it (run as root;
// otherwise the owner stays the test's own), or no file at all (mode 0).
struct AccessCase {
    const char* what;
    unsigned mode;
    bool otherOwner;
};

inline constexpr AccessCase kAccessCases[] = {
    {"private 0600", 0600, false},         {"group readable 0640", 0640, false},
    {"readable by all 0644", 0644, false}, {"owned by another user 0640", 0640, true},
    {"new file is private", 0, false},
};

// Makes the file as the case has it; returns the access the rewritten file must have.
inline FileAccess prepareFile(const std::filesystem::path& file, const AccessCase& c) {
    if (c.mode == 0)
        return {0600, static_cast<unsigned>(::geteuid()), static_cast<unsigned>(::getegid())};
    std::ofstream(file) << "[config]\n";
    ::chmod(file.c_str(), c.mode);
    if (c.otherOwner && ::geteuid() == 0) (void)!::chown(file.c_str(), 65534, 65534);
    return accessOf(file);
}

}  // namespace vantrell::testing
