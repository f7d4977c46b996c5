#include <cstdio>

#include <QApplication>

#include "core/base/program_path.h"
#include "core/settings/config_location.h"
#include "gui/updater/update_window.h"

// `update`: downloads, verifies and extracts a release over the installation it sits in,
// records the new version and starts the program the manifest names.
int main(int argc, char** argv) {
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
