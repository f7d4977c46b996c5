/*
 * Works out the installed version as the higher of the version fixed at build time and the one the
 * updater recorded in a file of the installation folder. A missing, unreadable or malformed record
 * is ignored rather than reported, so the result never falls below the built-in version, or below
 * 0 when that one is invalid.
 */
#include "core/updater/installed_version.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/updater/manifest.h"

#ifndef VANTRELL_VERSION
// Without a version from the build, the program counts as version 0.
#define VANTRELL_VERSION "0"
#endif

namespace vantrell {
namespace fs = std::filesystem;
namespace {

// Validity comes from compareVersions, which throws invalid_argument for any text other than
// digits separated by single dots.
bool isVersion(std::string_view v) {
    try {
        compareVersions(v, "0");
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace

std::string builtInVersion() { return VANTRELL_VERSION; }

fs::path installedVersionFile(const fs::path& installDir) {
    return installDir / kInstalledVersionFileName;
}

std::string recordedVersion(const fs::path& installDir) {
    std::ifstream in(installedVersionFile(installDir), std::ios::binary);
    if (!in) return {};
    const std::string text = trimControl(std::string(std::istreambuf_iterator<char>(in), {}));
    return isVersion(text) ? text : std::string();
}

std::string installedVersion(const fs::path& installDir, std::string_view builtIn) {
    const std::string built = isVersion(builtIn) ? std::string(builtIn) : std::string("0");
    const std::string recorded = recordedVersion(installDir);
    return !recorded.empty() && compareVersions(recorded, built) > 0 ? recorded : built;
}

}  // namespace vantrell
