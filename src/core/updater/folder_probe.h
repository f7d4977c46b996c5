#pragma once

#include <filesystem>

namespace vantrell {

// Whether new files can be made in `dir`: a file of a unique name is created there and removed
// again. Unlike permission bits this also sees read-only mounts, access lists and a user such
// as root for whom the bits do not count. False when `dir` is missing or not a folder.
bool folderWritable(const std::filesystem::path& dir);

}  // namespace vantrell
