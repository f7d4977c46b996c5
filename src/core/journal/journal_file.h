#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vantrell {

// Which file a path names: its device and inode. A file renamed keeps its identity; a fresh
// file put in its place has another.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file the path names now; nothing when there is none.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file);

}  // namespace vantrell
