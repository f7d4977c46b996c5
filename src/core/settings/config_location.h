#pragma once

#include <filesystem>

namespace vantrell {

// Where the monitor keeps config.ini and its journal.
struct ConfigLocation {
    std::filesystem::path configFile;  // config.ini in use
    std::filesystem::path dataDir;     // folder of the alarm journal
    bool besideProgram = true;         // false: the user's own folders
};

// config.ini and the journal stay beside the program wherever its folder can be written (a
// portable folder). Where it cannot, as under /usr/lib, they go to the user's folders:
// $XDG_CONFIG_HOME/vantrell/config.ini (default ~/.config/vantrell/) and $XDG_DATA_HOME/vantrell/
// (default ~/.local/share/vantrell/). Those folders are created; the first time, a config.ini
// found beside the program is copied there, so no setting is lost by the move. Without a home
// folder the program's folder stays in use.
ConfigLocation chooseConfigLocation(const std::filesystem::path& programDir);

// True when a package manager installed the programs in programDir (its marker file
// "package-managed" is there): it updates them, so the programs never update themselves.
bool packageManaged(const std::filesystem::path& programDir);

}  // namespace vantrell
