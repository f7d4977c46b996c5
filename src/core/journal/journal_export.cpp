#include "core/journal/journal_export.h"

#include <iostream>
#include <optional>
#include <stdexcept>

#include "core/base/atomic_file.h"
#include "core/journal/journal_csv.h"
#include "core/journal/journal_location.h"
#include "core/journal/journal_sql.h"
#include "core/settings/config_location.h"
#include "core/settings/settings_store.h"

namespace vantrell {

bool wantsJournalExport(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--journal-export") return true;
    return false;
}

int runJournalExport(const std::vector<std::string>& args, const std::filesystem::path& exeDir) {
    std::string out, since, journal;
    std::optional<std::filesystem::path> config;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto value = [&]() -> const std::string& {
                if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
                return args[++i];
            };
            if (a == "--journal-export")
                out = value();
            else if (a == "--since")
                since = value();
            else if (a == "--config")
                config = value();
            else if (a == "--journal")
                journal = value();
            else
                throw std::invalid_argument("unknown option " + a);
        }
        if (!since.empty()) journal_sql::nextDay(since);  // checks the form
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n"
                  << "usage: Vantrell " << kJournalExportOptions << "\n";
        return 64;
    }
    try {
        // The window's files: its config.ini and journal folder, unless --config names one.
        const ConfigLocation files = config ? ConfigLocation{*config, config->parent_path(), true}
                                            : chooseConfigLocation(exeDir);
        SettingsStore settings(files.configFile);
        if (journal.empty()) journal = readJournalSettings(settings).url;
        const auto location = parseJournalLocation(journal, files.dataDir);
        auto store = openJournal(location, JournalAccess::Export,
                                 [](const std::string& line) { std::cerr << line << "\n"; });
        JournalFilter filter;
        filter.since = since;
        const auto rows = store->rows(filter);
        writeFileAtomically(out, journalCsv(rows));
        std::cout << rows.size() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}

}  // namespace vantrell
