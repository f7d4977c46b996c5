#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/journal/journal_location.h"
#include "core/journal/journal_watcher.h"
#include "core/journal/journal_writer.h"

namespace vantrell {

class Logger;
class SettingsStore;

// Which journal to open: the one [journal] "url" names, or url when given. The default file
// and a relative one are taken in folder (ConfigLocation::dataDir); empty: beside config.ini.
struct JournalChoice {
    std::optional<std::string> url;
    std::filesystem::path folder;
};

// The address that turns the journal off.
inline constexpr const char* kJournalOff = "off";

// The alarm journal chosen, writing on its own thread; null after logging why when the address
// is unusable or "off". The writer takes the caller's options (its listeners) with the
// station, the keeping, the version and the recovery of a damaged file that the settings give;
// its heartbeat comes every 30 s, or every quarter of [health] "stationsilent" when that is
// shorter (at least every second), so that the other stations never take it for silent.
std::unique_ptr<JournalWriter> startJournal(const SettingsStore& settings,
                                            const JournalChoice& choice, Logger& logger,
                                            JournalWriter::Options options = {});

// Opens connections to the journal chosen, for a reader of its own (or, with
// JournalAccess::Writer, for the writer, whose damaged-file note goes to logger). Throws
// std::invalid_argument for an unusable address.
JournalWatcher::Connect journalConnector(const SettingsStore& settings, const JournalChoice& choice,
                                         Logger& logger,
                                         JournalAccess access = JournalAccess::Reader);

}  // namespace vantrell
