// Vantrell: the monitor's entry. One copy per user; the window, or the headless mode.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QLoggingCategory>

#include "app/cli/cmd_options.h"
#include "app/cli/run_modes.h"
#include "app/cli/standard_options.h"
#include "core/base/allocator_arenas.h"
#include "core/base/fp_mask.h"
#include "core/base/program_path.h"
#include "core/base/single_instance.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/config_location.h"
#include "core/settings/settings_store.h"
#include "gui/alerts/qt_sound_player.h"
#include "gui/base/close_on_signals.h"
#include "gui/base/message_box.h"
#include "gui/base/window_renderer.h"
#include "gui/window/main_window.h"
#include "gui/window/monitor_app.h"

namespace {

// Test hook: with VANTRELL_TEST_MESSAGES set no message box waits for a click; each one is
// written to standard error as "caption: text" when the program ends.
struct TestMessages {
    TestMessages() : on(std::getenv("VANTRELL_TEST_MESSAGES") != nullptr) {
        if (on) vantrell::MessageDialog::setTestMode(true);
    }
    ~TestMessages() {
        if (!on) return;
        for (const auto& s : vantrell::MessageDialog::takeShown())
            std::fprintf(stderr, "%s: %s\n", s.caption.toUtf8().constData(),
                         s.text.toUtf8().constData());
    }
    bool on;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrell;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Answered before anything starts: no display, settings file or lock is needed.
    if (const auto status = answerHelpOrVersion(args, "Vantrell", windowUsage(), std::cout))
        return *status;
    maskFloatingPointExceptions();
    limitAllocatorArenas();
    const auto exe = executablePath(argv[0]);
    const auto exeDir = exe.parent_path();
    switch (programMode(args)) {
        case ProgramMode::Headless:
            return runHeadlessCommand(args, exeDir);
        case ProgramMode::JournalExport:
            return runJournalExportCommand(args, exeDir);
        case ProgramMode::Window:
            break;
    }

    const TestMessages testMessages;
    // The browser engine reports its start-up parameters as information; the terminal stays
    // quiet unless something is wrong. QT_LOGGING_RULES still turns the report on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    chooseWindowRenderer();
    QApplication app(argc, argv);
    const ConfigLocation location = chooseConfigLocation(exeDir);
    SingleInstance instance(location.configFile);
    if (instance.alreadyRunning()) {
        MessageDialog::information(nullptr, QStringLiteral("警告"),
                                   QStringLiteral("只能运行一个程序"));
        return 0;
    }

    SettingsStore settings(location.configFile);
    MonitorModel model;
    QtSoundPlayer sound((exeDir / "sound").string());
    MonitorApp::Options options;
    options.installDir = exeDir;
    options.dataDir = location.dataDir;
    options.packageManaged = packageManaged(exeDir);
    MonitorApp monitor(settings, model, sound, options);
    CloseOnSignals closeOnSignals([&monitor] {
        monitor.form().close();
        QApplication::quit();
    });
    monitor.form().log("配置文件:" + location.configFile.string());
    if (!location.notice.empty()) monitor.form().log(location.notice);
    monitor.show();
    // A signal while the window opened (the update check waits in an event loop of its own)
    // has closed it already.
    return closeOnSignals.closed() ? 0 : app.exec();
}
