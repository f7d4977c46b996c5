#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrell {

// The file in the installation folder where the updater records the version it placed there.
inline constexpr const char* kInstalledVersionFileName = "installed-version";

// The version this program was built as: the project's version.
std::string builtInVersion();

// "installed-version" in the installation folder.
std::filesystem::path installedVersionFile(const std::filesystem::path& installDir);

// The version the updater last recorded in the installation; empty when there is none or it is
// not a dotted number.
std::string recordedVersion(const std::filesystem::path& installDir);

// The installed version, the floor of every update: the higher of the version built into the
// running program and the version recorded in the installation. Nothing in config.ini lowers
// it. An invalid built-in version counts as "0".
std::string installedVersion(const std::filesystem::path& installDir,
                             std::string_view builtIn = builtInVersion());

}  // namespace vantrell
