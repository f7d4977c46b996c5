#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrell {

// The headless mode from its command line: a bad option, or a cookie file that cannot be read,
// is reported on standard error with the usage and ends with status 64 (a cookie file that
// other users can read: its reason alone); otherwise runHeadless's status.
int runHeadlessCommand(const std::vector<std::string>& args, const std::filesystem::path& exeDir);

// The console users' administration from its command line (`--user` anywhere): a bad option
// is reported on standard error with the usage and ends with status 64; otherwise
// runUserAdmin's status. A password typed at a terminal is not echoed.
int runUserAdminCommand(const std::vector<std::string>& args, const std::filesystem::path& exeDir);

// The journal export from its command line: a bad option is reported on standard error with
// the usage and ends with status 64; otherwise runJournalExport's status.
int runJournalExportCommand(const std::vector<std::string>& args,
                            const std::filesystem::path& exeDir);

}  // namespace vantrell
