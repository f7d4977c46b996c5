#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/console/user_admin.h"
#include "core/journal/journal_export.h"
#include "core/runtime/headless.h"

namespace vantrell {

// What the monitor's command line asks for: "--headless" anywhere chooses the headless mode,
// otherwise "--journal-export" anywhere the journal export, otherwise the window.
enum class ProgramMode { Window, Headless, JournalExport };
ProgramMode programMode(const std::vector<std::string>& args);

// A command line its mode cannot take: an unknown option, a missing value, a missing required
// option or a value of the wrong form. The text says which.
class CommandLineError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// The headless mode's command line:
//   [--headless] --cookie-file PATH [--config FILE] [--snapshot PATH] [--journal PATH|URL]
//   [--run-for SECONDS]
// The cookie file is named, not read: HeadlessOptions::cookie stays empty.
struct HeadlessCommandLine {
    std::string cookieFile;
    HeadlessOptions options;
};
HeadlessCommandLine parseHeadlessCommandLine(const std::vector<std::string>& args);

// The journal export's command line:
//   --journal-export FILE [--actions FILE] [--since yyyy-mm-dd] [--config FILE]
//   [--journal PATH|URL]
JournalExportOptions parseJournalExportCommandLine(const std::vector<std::string>& args);

// The console users' command line (vantrell-headless; the password comes on standard input):
//   --user add NAME --role viewer|operator|admin | --user list | --user remove NAME |
//   --user passwd NAME, with [--config FILE] [--journal PATH|URL]
// The verb and role are checked by runUserAdmin.
UserAdminOptions parseUserAdminCommandLine(const std::vector<std::string>& args);

// The usage texts, each ending in a line break.
std::string headlessUsage();       // "usage: vantrell-headless …", the user commands too
std::string journalExportUsage();  // "usage: Vantrell --journal-export …"
std::string windowUsage();         // Vantrell's: the window and the two modes without one

}  // namespace vantrell
