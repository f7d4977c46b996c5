#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrell {

// What the journal export writes where, as its command line gives it.
struct JournalExportOptions {
    std::filesystem::path out;  // the CSV file
    std::string since;          // yyyy-mm-dd, checked; empty: every row
    std::optional<std::filesystem::path> config;
    std::string journal;  // a journal file or URL; empty: the one [journal] "url" names
    // The actions on the exported alarms (their history) as CSV; empty: none written.
    std::filesystem::path actions;
};

// Writes the journal's rows (newest first) as CSV without a window, and the actions on them
// (in the order taken) when asked; prints the rows' count on standard output. Returns the exit
// status: 0, or 1 after a message on standard error.
int runJournalExport(const JournalExportOptions& options, const std::filesystem::path& exeDir);

}  // namespace vantrell
