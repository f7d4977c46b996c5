#pragma once

#include <filesystem>

namespace vantrell {

// The running program's executable: /proc/self/exe where there is one, else argv[0] made
// absolute. Needs no application object, so a program can look at its folder before it makes
// one.
std::filesystem::path executablePath(const char* argv0);

}  // namespace vantrell
