#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/updater/installed_version.h"

namespace vantrell {

// The intent file of the updater's placements: "update.intent" in the updater's folder.
std::filesystem::path updateIntentFile(const std::filesystem::path& installDir);

// Settles a placement of the updater that a crash or a power loss cut short (see
// recoverPlacement: finished when every new file is there, undone otherwise) and removes what
// an extraction cut short left in the updater's folder. The caller holds the updater's lock.
// One line for the log, empty when nothing was cut short. Throws ExtractError when the
// placement can be neither finished nor undone; it is then tried again at the next start.
std::string settleInterruptedUpdate(const std::filesystem::path& installDir);

// For the monitor at its start: when the updater's folder holds a placement cut short, takes
// the updater's lock and settles it. One line for the log page, empty when there was nothing
// to do; a failure, or an updater at work, is the line. Never throws.
std::string settleInterruptedUpdateAtStart(const std::filesystem::path& installDir,
                                           std::string_view builtIn = builtInVersion());

}  // namespace vantrell
