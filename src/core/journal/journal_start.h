#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/journal/journal_watcher.h"
#include "core/journal/journal_writer.h"

namespace vantrell {

class Logger;
class SettingsStore;

// The alarm journal that [journal] "url" (or url, when given) names, writing on its own thread;
// null after logging why when the address is unusable.
std::unique_ptr<JournalWriter> startJournal(const SettingsStore& settings,
                                            const std::optional<std::string>& url, Logger& logger);

// Opens connections to the journal that [journal] "url" (or url, when given) names, for a
// reader of its own; a damaged file's note goes to logger. Throws std::invalid_argument for an
// unusable address.
JournalWatcher::Connect journalConnector(const SettingsStore& settings,
                                         const std::optional<std::string>& url, Logger& logger);

}  // namespace vantrell
