/*
 * Runs the three command-line modes. Each one parses its arguments with the cmd_options parsers
 * and, on failure, writes the error and that mode's usage to standard error and returns 64.
 * Otherwise it hands the options to the mode's runner and returns the runner's status. User
 * administration first reads a password line for the verbs that need one, and the headless mode
 * reads the cookie file before it starts.
 */
#include "app/cli/run_modes.h"

#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#endif

#include "app/cli/cmd_options.h"
#include "core/journal/journal_export.h"
#include "core/runtime/cookie_file.h"
#include "core/runtime/headless.h"

namespace vantrell {

namespace {

// Also compared with runUserAdmin's result to decide whether the usage follows its message.
constexpr int kBadOptions = 64;

// One line of standard input; typed at a terminal, after a prompt on standard error and
// without echo.
std::string passwordLine() {
    std::string line;
#ifndef _WIN32
    termios saved{};
    // Echo is switched off only when stdin is a terminal whose attributes could be read, so piped
    // input is read as is and the saved attributes that are restored are always valid.
    const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::cerr << "密码: " << std::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
#else
    const bool read = static_cast<bool>(std::getline(std::cin, line));
#endif
    // A newline is appended so the stream holds a complete line; end of input or a read error
    // gives an empty string.
    return read ? line + "\n" : std::string();
}

}  // namespace

int runUserAdminCommand(const std::vector<std::string>& args, const std::filesystem::path& exeDir) {
    UserAdminOptions options;
    try {
        options = parseUserAdminCommandLine(args);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << headlessUsage();
        return kBadOptions;
    }
    // Only add and passwd read standard input; other verbs get an empty stream, so list and remove
    // never wait for input.
    const bool asks = options.verb == "add" || options.verb == "passwd";
    std::istringstream password(asks ? passwordLine() : std::string());
    const int status = runUserAdmin(options, exeDir, password, std::cout, std::cerr);
    if (status == kBadOptions) std::cerr << headlessUsage();
    return status;
}

int runHeadlessCommand(const std::vector<std::string>& args, const std::filesystem::path& exeDir) {
    HeadlessOptions options;
    try {
        HeadlessCommandLine line = parseHeadlessCommandLine(args);
        options = std::move(line.options);
        options.cookie = readCookieFile(line.cookieFile);
        // A cookie file named "-" is not recorded in options.cookieFile; any other name is.
        if (line.cookieFile != "-") options.cookieFile = line.cookieFile;
    } catch (const UnsafeCookieFile& e) {
        std::cerr << e.what() << std::endl;
        return kBadOptions;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << headlessUsage();
        return kBadOptions;
    }
    return runHeadless(options, exeDir);
}

int runJournalExportCommand(const std::vector<std::string>& args,
                            const std::filesystem::path& exeDir) {
    JournalExportOptions options;
    try {
        options = parseJournalExportCommandLine(args);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << journalExportUsage();
        return kBadOptions;
    }
    return runJournalExport(options, exeDir);
}

}  // namespace vantrell
