/*
 * Runs the journal export command. It opens the journal read-only through openCommandJournal and
 * writes the rows since options.since as CSV. When asked, it writes the actions on alarms from
 * that day on as a second CSV. The row count is printed last, so a count on standard output means
 * every requested file was written; any exception gives a message and exit status 1.
 */
#include "core/journal/journal_export.h"

#include <iostream>
#include <optional>

#include "core/base/atomic_file.h"
#include "core/journal/command_journal.h"
#include "core/journal/journal_csv.h"
#include "core/journal/journal_store.h"

namespace vantrell {

int runJournalExport(const JournalExportOptions& options, const std::filesystem::path& exeDir) {
    try {
        auto store =
            openCommandJournal(options.config, options.journal, exeDir, JournalAccess::Export);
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
