#include "app/cli/run_modes.h"

#include <exception>
#include <iostream>

#include "app/cli/cmd_options.h"
#include "core/journal/journal_export.h"
#include "core/runtime/cookie_file.h"
#include "core/runtime/headless.h"

namespace vantrell {

namespace {

constexpr int kBadOptions = 64;

}  // namespace

int runHeadlessCommand(const std::vector<std::string>& args, const std::filesystem::path& exeDir) {
    HeadlessOptions options;
    try {
        HeadlessCommandLine line = parseHeadlessCommandLine(args);
        options = std::move(line.options);
        options.cookie = readCookieFile(line.cookieFile);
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
