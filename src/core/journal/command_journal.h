#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/journal/journal_location.h"

namespace vantrell {

class JournalStore;

// The journal a command-line tool works on: `journal` (a file or URL) when given, else the one
// [journal] "url" of the settings names; the settings are --config's file, else the window's
// config.ini. Notes (a damaged file set aside) go to standard error. Throws what opening throws.
std::unique_ptr<JournalStore> openCommandJournal(const std::optional<std::filesystem::path>& config,
                                                 const std::string& journal,
                                                 const std::filesystem::path& exeDir,
                                                 JournalAccess access);

}  // namespace vantrell
