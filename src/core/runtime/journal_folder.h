#pragma once

#include <filesystem>

#include "core/settings/config_location.h"

namespace vantrell {

// The folder of the headless monitor's journal (the default file and a relative one): the state
// folder that systemd gives a service with StateDirectory= ($STATE_DIRECTORY, the first one when
// it names several), otherwise the folder of the settings in use (beside a config.ini named by
// --config). [journal] "url" still chooses the journal itself.
std::filesystem::path headlessJournalFolder(const ConfigLocation& location);

}  // namespace vantrell
