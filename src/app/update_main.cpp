#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>

#include "app/cli/standard_options.h"
#include "core/base/program_path.h"
#include "core/settings/config_location.h"
#include "gui/updater/update_window.h"

namespace {

constexpr const char* kUsage =
    "usage: update\n"
    "Downloads, verifies and extracts the release that the update manifest names over the\n"
    "installation this program sits in, records the new version and starts the monitor again.\n";

}  // namespace

// `update`: downloads, verifies and extracts a release over the installation it sits in,
// records the new version and starts the program the manifest names.
int main(int argc, char** argv) {
    // Answered before anything starts: no display, folder or log is needed.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto status = vantrell::answerHelpOrVersion(args, "update", kUsage, std::cout))
        return *status;
    // A package manager owns an installation with its marker: the updater refuses before it
    // needs a display or writes a byte.
    if (vantrell::packageManaged(vantrell::executablePath(argv[0]).parent_path())) {
        std::fprintf(stderr, "%s\n", vantrell::kPackageManagedText);
        return 2;
    }
    QApplication app(argc, argv);
    vantrell::UpdateJobOptions options;
    options.installDir = QCoreApplication::applicationDirPath().toStdU16String();
    vantrell::UpdateWindow window(options);
    window.show();
    return app.exec();
}
