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

// What a journal's path holds, from its first bytes.
enum class JournalFileContent {
    Missing,     // no file: a new database is created there
    Empty,       // a file of no bytes, taken as a new database
    Sqlite,      // starts with the SQLite header ("SQLite format 3\0"), sound or damaged
    Other,       // anything else: never the journal's to open, move or replace
    Unreadable,  // cannot be read here (no permission, a folder): opening it says why
};
JournalFileContent journalFileContent(const std::filesystem::path& file);

}  // namespace vantrell
