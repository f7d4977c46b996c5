#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/journal/journal_store.h"
#include "core/journal/pg_target.h"

namespace vantrell {

class SettingsStore;

// The [journal] settings of config.ini with their defaults.
struct JournalSettings {
    std::string url;           // "url": a file, or a PostgreSQL address (PgTarget)
    int keepDays = 90;         // "keepdays"
    bool pruneAll = false;     // "prune" = "all": keepdays prunes every station's rows
    std::string operatorName;  // "operator", else the system user name
    std::string station;       // "station", else the host name
};
JournalSettings readJournalSettings(const SettingsStore& settings);

// Where the journal lives: a SQLite file (by default journal.sqlite in the journal's folder) or a
// PostgreSQL server.
struct JournalLocation {
    bool server = false;
    std::filesystem::path file;
    PgTarget target;

    // For messages: the file, or the server without any secret.
    std::string describe() const;
};
// The default file and a relative one are taken in folder, the journal's folder (beside
// config.ini, or the user's data folder: ConfigLocation::dataDir). Throws std::invalid_argument
// for a server address that parsePgTarget refuses.
JournalLocation parseJournalLocation(const std::string& url, const std::filesystem::path& folder);

// Who opens a connection to the journal.
enum class JournalAccess {
    Writer,  // the one writer of the program: sets a damaged SQLite file aside and starts afresh
    Reader,  // a page that reads (and acknowledges): reports a damaged file and tries later
    Export,  // reads an existing SQLite file and writes nothing, never creating one
};

// Opens a connection. The writer sets a damaged SQLite file aside and replaces it; note gets
// the line that says so.
std::unique_ptr<JournalStore> openJournal(const JournalLocation& location, JournalAccess access,
                                          const std::function<void(const std::string&)>& note);

}  // namespace vantrell
