#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrell {

// True when the arguments ask for the journal export ("--journal-export").
bool wantsJournalExport(const std::vector<std::string>& args);

// The export's options, as its usage shows them.
inline constexpr const char* kJournalExportOptions =
    "--journal-export FILE [--since yyyy-mm-dd] [--config FILE] [--journal PATH|URL]";

// Vantrell --journal-export FILE [--since yyyy-mm-dd] [--config FILE] [--journal PATH|URL]:
// writes the journal's rows (newest first) as CSV without a window. Returns the exit status.
int runJournalExport(const std::vector<std::string>& args, const std::filesystem::path& exeDir);

}  // namespace vantrell
