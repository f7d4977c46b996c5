/*
 * Picks where config.ini and the journal live. It uses the program's folder when a probe file can
 * be created there, and otherwise the XDG folders, which it creates and seeds with a copy of the
 * program's config.ini. Failures along the way fall back to the program's folder and fill in
 * notice rather than throwing.
 */
#include "core/settings/config_location.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace fs = std::filesystem;
namespace {

// Creating a file is the one test that also sees read-only mounts and access lists.
bool canWrite(const fs::path& dir) {
    const fs::path probe = dir / ".vantrell-write-test";
    bool ok = false;
    {
        std::ofstream out(probe, std::ios::binary);
        ok = static_cast<bool>(out);
    }
    std::error_code ignored;
    if (ok) fs::remove(probe, ignored);
    return ok;
}

// An XDG base folder: the variable when it holds an absolute path, else HOME/fallback.
std::optional<fs::path> baseFolder(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    // An empty or relative value is ignored: for example, XDG_CONFIG_HOME=conf gives
    // $HOME/.config.
    if (v && *v && fs::path(v).is_absolute()) return fs::path(v);
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute()) return fs::path(home) / fallback;
    return std::nullopt;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Throws system_error so that the caller's catch treats an unreadable source like a failed
    // copy.
    if (!in) throw std::system_error(std::make_error_code(std::errc::io_error), file.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ConfigLocation chooseConfigLocation(const fs::path& programDir) {
    ConfigLocation beside{programDir / setting::kFileName, programDir, true};
    if (canWrite(programDir)) return beside;
    const auto config = baseFolder("XDG_CONFIG_HOME", ".config");
    const auto data = baseFolder("XDG_DATA_HOME", ".local/share");
    // Without either base folder nothing is created, and the program's folder stays in use for
    // both.
    if (!config || !data) return beside;

    ConfigLocation user{*config / "vantrell" / setting::kFileName, *data / "vantrell", false};
    std::error_code ec;
    // create_directories returns false for a folder that already exists, so is_directory covers
    // that case; an error only leaves dataReady false.
    const bool dataReady =
        fs::create_directories(user.dataDir, ec) || fs::is_directory(user.dataDir, ec);
    try {
        fs::create_directories(user.configFile.parent_path());
        // The copy is made only while no user config.ini exists, so an existing one is never
        // overwritten.
        if (!fs::exists(user.configFile) && fs::is_regular_file(beside.configFile))
            // A copy another program made at the same moment is as good as this one.
            createFileAtomically(user.configFile, readFile(beside.configFile));
    } catch (const std::system_error& e) {
        return ConfigLocation{beside.configFile, dataReady ? user.dataDir : programDir, true,
                              "无法把配置文件复制到 " + user.configFile.string() + ":" +
                                  e.code().message() + ",继续使用 " + beside.configFile.string()};
    }
    return user;
}

bool packageManaged(const fs::path& programDir) {
    std::error_code ec;
    return fs::is_regular_file(programDir / "package-managed", ec);
}

}  // namespace vantrell
