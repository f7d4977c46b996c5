/*
 * Runs the update check on a helper thread while a local event loop keeps this thread's events
 * flowing, then acts on the decision. It either reports a failure, logs a note, or starts the
 * updater detached with its output discarded and queues the application's quit. The thread's
 * lambda captures locals by reference; that is sound only because the loop and the wait keep them
 * alive until the thread has ended.
 */
#include "gui/updater/update_check_runner.h"

#include <exception>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QThread>

#include "core/net/http_client.h"
#include "core/updater/update_check.h"

namespace vantrell {

bool runUpdateCheck(const SettingsStore& settings, const QString& installDir,
                    const std::function<void(const QString&)>& errorBox,
                    const std::function<void(const QString&)>& log, Timeouts timeouts,
                    const std::atomic<bool>* abort) {
    std::optional<UpdateDecision> decision;
    std::string error;
    bool aborted = false;
    QEventLoop loop;
    // Exceptions are caught inside the thread. An HttpError of kind Aborted is marked so it stays
    // silent, and any other exception only fills `error`. Without a decision, `error` holds the
    // message shown.
    QThread* t = QThread::create([&] {
        try {
            UpdateCheckOptions options;
            options.installDir = installDir.toStdU16String();
            options.timeouts = timeouts;
            options.abort = abort;
            decision = checkForUpdate(settings, options);
        } catch (const HttpError& e) {
            aborted = e.kind() == HttpError::Kind::Aborted;
            error = e.what();
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // Queued, so quit arrives as an event the loop handles once exec runs, even when the thread
    // ends before exec starts. wait then makes sure the thread has fully returned before it is
    // deleted.
    QObject::connect(t, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    t->start();
    loop.exec();
    t->wait();
    delete t;

    if (!decision) {
        if (errorBox && !aborted) errorBox(QString::fromStdString(error));
        return false;
    }
    if (!decision->logLine.empty() && log) log(QString::fromStdString(decision->logLine));
    if (!decision->startUpdater) return false;
    const QString program = QDir(installDir).filePath(QString::fromUtf8(updaterProgramName()));
    // The updater outlives the monitor: it must not write to the monitor's output, which may
    // be a pipe that closes when the monitor ends.
    QProcess updater;
    updater.setProgram(program);
    updater.setWorkingDirectory(installDir);
    updater.setStandardOutputFile(QProcess::nullDevice());
    updater.setStandardErrorFile(QProcess::nullDevice());
    if (!updater.startDetached()) {
        if (errorBox) errorBox(QStringLiteral("无法启动升级程序: ") + program);
        return false;
    }
    // Queued, so this function returns true to its caller before the application's event loop
    // ends.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

}  // namespace vantrell
