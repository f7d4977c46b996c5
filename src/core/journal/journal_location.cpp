/*
 * Turns the [journal] settings into values and a location, and opens the matching store.
 * readJournalSettings fills defaults from the environment. parseJournalLocation picks either a
 * PostgreSQL target or a SQLite file resolved against the data folder. openJournal chooses the
 * SQLite open mode from the JournalAccess.
 */
#include "core/journal/journal_location.h"

#include <cstdlib>
#include <stdexcept>

#include <pwd.h>
#include <unistd.h>

#include "core/journal/damaged_journal.h"
#include "core/journal/pg_store.h"
#include "core/journal/sqlite_store.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

std::string hostName() {
    char buf[256] = {};
    // One byte is left out of the buffer so the name stays NUL-terminated even when it is
    // truncated.
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

std::string userName() {
    // The environment variables are tried in order, skipping empty ones, before falling back to
    // the password database.
    for (const char* var : {"USER", "USERNAME", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_name;
    return {};
}

std::string journalSetting(const SettingsStore& s, const char* key) {
    return s.has(setting::kJournalSection, key) ? s.get(setting::kJournalSection, key)
                                                : std::string();
}

}  // namespace

JournalSettings readJournalSettings(const SettingsStore& s) {
    JournalSettings j;
    j.url = journalSetting(s, setting::kJournalUrl);
    if (const std::string days = journalSetting(s, setting::kJournalKeepDays); !days.empty()) {
        // std::stoi takes a leading number, so "30d" gives 30; text with no number falls back to
        // 90. An absent or empty setting leaves the default.
        try {
            j.keepDays = std::stoi(days);
        } catch (const std::exception&) {
            j.keepDays = 90;
        }
    }
    // Only the exact prune value turns on pruning of every station's rows.
    j.pruneAll = journalSetting(s, setting::kJournalPrune) == setting::kJournalPruneAll;
    j.operatorName = journalSetting(s, setting::kJournalOperator);
    if (j.operatorName.empty()) j.operatorName = userName();
    j.station = journalSetting(s, setting::kJournalStation);
    if (j.station.empty()) j.station = hostName();
    return j;
}

JournalLocation parseJournalLocation(const std::string& url, const std::filesystem::path& folder) {
    JournalLocation loc;
    if (isPgAddress(url)) {
        loc.server = true;
        loc.target = parsePgTarget(url);
        return loc;
    }
    // Example: an empty url gives folder/journal.sqlite, "j.db" gives folder/j.db, and an absolute
    // path is kept as it is.
    loc.file = url.empty() ? std::filesystem::path("journal.sqlite") : std::filesystem::path(url);
    if (loc.file.is_relative()) loc.file = folder / loc.file;
    return loc;
}

std::string JournalLocation::describe() const {
    return server ? "postgresql://" + target.describe() : file.string();
}

std::unique_ptr<JournalStore> openJournal(const JournalLocation& location, JournalAccess access,
                                          const std::function<void(const std::string&)>& note) {
    // A server store is opened the same way for every access, and note goes unused.
    if (location.server) return std::make_unique<PgStore>(location.target);
    switch (access) {
        case JournalAccess::Writer:
            return openSqliteJournal(location.file, note);
        case JournalAccess::Reader:
            return std::make_unique<SqliteStore>(location.file);
        case JournalAccess::Export:
            break;
    }
    return std::make_unique<SqliteStore>(location.file, SqliteAccess::ReadOnly);
}

}  // namespace vantrell
