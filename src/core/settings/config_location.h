#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace vantrell {

// Where the monitor keeps config.ini and its journal.
struct ConfigLocation {
    ConfigLocation() = default;
    ConfigLocation(std::filesystem::path config, std::filesystem::path data, bool beside,
                   std::string why = {})
        : configFile(std::move(config)),
          dataDir(std::move(data)),
          besideProgram(beside),
          notice(std::move(why)) {}

    std::filesystem::path configFile;  // config.ini in use
    std::filesystem::path dataDir;     // folder of the alarm journal
    bool besideProgram = true;         // false: the user's own folders
    std::string notice;                // for the log: why the user's folders could not be used
};

// config.ini and the journal stay beside the program wherever its folder can be written (a
// portable folder). Where it cannot, as under /usr/lib, they go to the user's folders:
// $XDG_CONFIG_HOME/vantrell/config.ini (default ~/.config/vantrell/) and $XDG_DATA_HOME/vantrell/
// (default ~/.local/share/vantrell/). Those folders are created; the first time, a config.ini
// found beside the program is copied there, so no setting is lost by the move. The copy appears
// whole or not at all (a temporary file, flushed, then linked into place). Without a home
// folder the program's folder stays in use; where the folder cannot be made or the copy fails
// (a full disk), the config.ini beside the program stays in use, the journal goes to the
// user's data folder when that could be made, and `notice` says why. Never throws.
ConfigLocation chooseConfigLocation(const std::filesystem::path& programDir);

// True when a package manager installed the programs in programDir (its marker file
// "package-managed" is there): it updates them, so the programs never update themselves.
bool packageManaged(const std::filesystem::path& programDir);

}  // namespace vantrell
