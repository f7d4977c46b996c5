// Vantrell: the monitor's entry. One copy per user; the window, or the headless mode.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

#include "core/base/single_instance.h"
#include "core/collect/main_thread_queue.h"
#include "core/embed/window_host.h"
#include "core/runtime/headless.h"
#include "core/runtime/monitor_runtime.h"
#include "core/settings/settings_store.h"
#include "gui/alerts/qt_sound_player.h"
#include "gui/alerts/ui_channels.h"
#include "gui/base/message_box.h"
#include "gui/embed/quote_embedder.h"
#include "gui/updater/update_check_runner.h"
#include "gui/window/main_window.h"
#include "gui/window/session_controller.h"
#include "gui/window/stale_indicator.h"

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

    QApplication app(argc, argv);
    SingleInstance instance(applicationTitle(exe.filename().string()));
    if (instance.alreadyRunning()) {
        MessageDialog::information(nullptr, QStringLiteral("警告"),
                                   QStringLiteral("只能运行一个程序"));
        return 0;
    }

    SettingsStore settings(exeDir / "config.ini");
    MonitorModel model;
    MainThreadQueue queue([&app, &queue] {
        QMetaObject::invokeMethod(
            &app, [&queue] { queue.runPending(); }, Qt::QueuedConnection);
    });

    MainWindow form(settings, model);
    QtSoundPlayer sound((exeDir / "sound").string());
    UiSmsSender sms(settings, form);
    UiIpLookup ip(settings);
    MonitorRuntime runtime(MonitorEnv{model, settings, sound, sms, form, ip}, queue);
    runtime.setAfterResult([&form] { form.refreshModel(); });
    SessionController session(form, settings, runtime);
    StaleIndicator stale(form, runtime.health());

    QuoteEmbedder embedder(makeWindowHost(),
                           [&form](const std::string& caption, const std::string& text) {
                               MessageDialog::information(&form, QString::fromStdString(caption),
                                                          QString::fromStdString(text));
                           });
    embedder.attach(form.splitter(), form.findChild<QWidget*>("Panel_hqsoft1"),
                    form.findChild<QWidget*>("Panel_hqsoft2"));
    QObject::connect(form.button("Button7"), &QPushButton::clicked, [&] {
        embedder.Button7Click(form.findChild<QLineEdit*>("Edit_hqsoft1")->text());
    });
    QObject::connect(form.button("Button8"), &QPushButton::clicked, [&] {
        embedder.Button8Click(form.findChild<QLineEdit*>("Edit_hqsoft2")->text());
    });

    form.onFormShow = [&] {
        runUpdateCheck(
            settings, QString::fromStdString(exeDir.string()),
            [&form](const QString& text) { MessageDialog::error(&form, text); },
            [&form](const QString& line) { form.log(line.toStdString()); }, 30000,
            runtime.closingFlag());
    };
    form.onFormClose = [&] {
        runtime.shutdown(std::chrono::seconds(3));
        embedder.shutdown();
    };
    form.FormCreate();
    form.showMaximized();
    return app.exec();
}
