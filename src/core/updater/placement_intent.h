#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

// The intent file of a placement, beside its staging folder.
inline constexpr const char* kIntentFileName = "update.intent";

// The plan of one placement of new files over an installation, on the disk before the first
// file moves: a placement cut short by a crash or a power loss is finished or undone from it at
// the next start.
struct PlacementIntent {
    struct File {
        std::string target;  // relative to the installation, "/"-separated
        std::string staged;  // the new file, relative to the staging folder
        // Where the file it replaces is set aside, relative to the staging folder; empty when
        // nothing was there.
        std::string backup;
        std::string sha256;  // of the new file, lower-case hex
    };
    // The staging folder, relative to the folder of the intent file.
    std::string staging;
    // Folders the placement makes, relative to the installation, outer ones first.
    std::vector<std::string> folders;
    // In the order they move.
    std::vector<File> files;
};

// A "/"-separated relative name in UTF-8 (an entry's, a path of the intent) as a path.
std::filesystem::path utf8Path(std::string_view name);

// Writes the intent durably: a temporary file, flushed, renamed over `file`, and the folder
// flushed. Throws std::runtime_error.
void writeIntent(const std::filesystem::path& file, const PlacementIntent& intent);

// The intent in `file`; std::nullopt when there is none. Throws std::runtime_error when it
// cannot be read or names a path that is not plain and relative.
std::optional<PlacementIntent> readIntent(const std::filesystem::path& file);

}  // namespace vantrell
