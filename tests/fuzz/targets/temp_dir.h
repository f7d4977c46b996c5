#pragma once

#include <filesystem>

namespace vantrell::fuzz {

// A fresh folder of this process under the temporary folder (a support TempDir), removed at
// exit.
const std::filesystem::path& processTempDir();

}  // namespace vantrell::fuzz
