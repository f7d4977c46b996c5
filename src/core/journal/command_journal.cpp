/*
 * Resolves which journal a command-line tool opens and opens it. The config file comes from
 * --config, whose folder then serves as the data folder, or else from chooseConfigLocation. The
 * URL comes from the argument or from the settings, and notes go to standard error.
 */
#include "core/journal/command_journal.h"

#include <iostream>

#include "core/journal/journal_store.h"
#include "core/settings/config_location.h"
#include "core/settings/settings_store.h"

namespace vantrell {

std::unique_ptr<JournalStore> openCommandJournal(const std::optional<std::filesystem::path>& config,
                                                 const std::string& journal,
                                                 const std::filesystem::path& exeDir,
                                                 JournalAccess access) {
    // The window's files: its config.ini and journal folder, unless --config names one.
    const ConfigLocation files = config ? ConfigLocation{*config, config->parent_path(), true}
                                        : chooseConfigLocation(exeDir);
    SettingsStore settings(files.configFile);
    // A non-empty journal argument wins over the [journal] url of the settings.
    const std::string url = journal.empty() ? readJournalSettings(settings).url : journal;
    return openJournal(parseJournalLocation(url, files.dataDir), access,
                       [](const std::string& line) { std::cerr << line << "\n"; });
}

}  // namespace vantrell
