// Vantrell: the monitor's entry. One copy per user; the window, or the headless mode.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

#include "core/base/fp_mask.h"
#include "core/base/single_instance.h"
#include "core/journal/journal_export.h"
#include "core/monitor/monitor_model.h"
#include "core/runtime/headless.h"
#include "core/settings/config_location.h"
#include "core/settings/settings_store.h"
#include "gui/alerts/qt_sound_player.h"
#include "gui/base/message_box.h"
#include "gui/window/main_window.h"
#include "gui/window/monitor_app.h"

namespace {

std::filesystem::path executablePath(const char* argv0) {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0) : p;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrell;
    maskFloatingPointExceptions();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto exe = executablePath(argv[0]);
    const auto exeDir = exe.parent_path();
    if (wantsHeadless(args)) return runHeadless(args, exeDir);
    if (wantsJournalExport(args)) return runJournalExport(args, exeDir);

    QApplication app(argc, argv);
    SingleInstance instance(applicationTitle(exe.filename().string()));
    if (instance.alreadyRunning()) {
        MessageDialog::information(nullptr, QStringLiteral("警告"),
                                   QStringLiteral("只能运行一个程序"));
        return 0;
    }

    const ConfigLocation location = chooseConfigLocation(exeDir);
    SettingsStore settings(location.configFile);
    MonitorModel model;
    QtSoundPlayer sound((exeDir / "sound").string());
    MonitorApp::Options options;
    options.installDir = exeDir;
    options.packageManaged = packageManaged(exeDir);
    MonitorApp monitor(settings, model, sound, options);
    monitor.form().log("配置文件:" + location.configFile.string());
    monitor.show();
    return app.exec();
}
