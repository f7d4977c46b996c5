#pragma once

#include <filesystem>
#include <string_view>

namespace vantrell {

// A program named relative to the installation folder (manifest field 2, taken unchanged):
// refused (std::runtime_error) when empty, absolute, with a drive letter or a ".." part.
void checkProgramName(std::string_view name);

// installDir + name, which must be an existing regular file that resolves inside installDir.
// Throws std::runtime_error otherwise.
std::filesystem::path programInFolder(const std::filesystem::path& installDir,
                                      std::string_view name);

// Starts the program directly (no shell, no arguments, the current working folder). Throws
// std::runtime_error when it cannot be started.
void startProgram(const std::filesystem::path& program);

}  // namespace vantrell
