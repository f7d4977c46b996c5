#include <QApplication>

#include "gui/updater/update_window.h"

// `update`: downloads, verifies and extracts a release over the installation it sits in,
// records the new version and starts the program the manifest names.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vantrell::UpdateJobOptions options;
    options.installDir = QCoreApplication::applicationDirPath().toStdU16String();
    vantrell::UpdateWindow Form2(options);
    Form2.show();
    return app.exec();
}
