#include "core/journal/journal_export.h"

#include <iostream>
#include <optional>

#include "core/base/atomic_file.h"
#include "core/journal/journal_csv.h"
#include "core/journal/journal_location.h"
#include "core/settings/config_location.h"
#include "core/settings/settings_store.h"

namespace vantrell {

int runJournalExport(const JournalExportOptions& options, const std::filesystem::path& exeDir) {
    const auto& config = options.config;
    try {
        // The window's files: its config.ini and journal folder, unless --config names one.
        const ConfigLocation files = config ? ConfigLocation{*config, config->parent_path(), true}
                                            : chooseConfigLocation(exeDir);
        SettingsStore settings(files.configFile);
        const std::string journal =
            options.journal.empty() ? readJournalSettings(settings).url : options.journal;
        const auto location = parseJournalLocation(journal, files.dataDir);
        auto store = openJournal(location, JournalAccess::Export,
                                 [](const std::string& line) { std::cerr << line << "\n"; });
        JournalFilter filter;
        filter.since = options.since;
        const auto rows = store->rows(filter);
        writeFileAtomically(options.out, journalCsv(rows));
        if (!options.actions.empty())
            writeFileAtomically(options.actions,
                                journalActionsCsv(store->actions(0, options.since)));
        std::cout << rows.size() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}

}  // namespace vantrell
