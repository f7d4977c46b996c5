// vantrell-headless: the monitor without a window, built from the core alone, for a server that
// only raises alarms. The same options, exit codes, log and snapshot as `Vantrell --headless`.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cmd_options.h"
#include "app/cli/run_modes.h"
#include "app/cli/standard_options.h"
#include "core/base/allocator_arenas.h"
#include "core/base/fp_mask.h"
#include "core/base/program_path.h"

int main(int argc, char** argv) {
    using namespace vantrell;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto status =
            answerHelpOrVersion(args, "vantrell-headless", headlessUsage(), std::cout))
        return *status;
    if (std::find(args.begin(), args.end(), "--user") != args.end())
        return runUserAdminCommand(args, executablePath(argv[0]).parent_path());
    maskFloatingPointExceptions();
    limitAllocatorArenas();
    return runHeadlessCommand(args, executablePath(argv[0]).parent_path());
}
