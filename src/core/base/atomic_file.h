#pragma once

#include <filesystem>
#include <string_view>

namespace vantrell {

// Writes content to a temporary file beside path (a name of its own, so writers never share
// one), flushes it to disk and renames it over path, so a crash or a full disk never leaves a
// truncated file. The file keeps its mode, owner and group; a new file is private (0600,
// whatever the umask). Throws std::system_error (a std::runtime_error) when the file cannot be
// written; the old file then stays as it was.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// Makes path with content the same way (0600), but never replaces a file that is there: false
// when path exists already (another writer may have made it first), the file left as it is.
// Readers see no file or the whole of it.
bool createFileAtomically(const std::filesystem::path& path, std::string_view content);

// Writes content the same way, but the file is private (0600) from its creation on, whatever
// the mode of a file it replaces: for secrets (a session cookie).
void writePrivateFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace vantrell
