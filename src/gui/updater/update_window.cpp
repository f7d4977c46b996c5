/*
 * Builds the updater's frameless window around a ProgressFrame and, on first show, runs an
 * UpdateJob on a std::thread. The job reports progress through hooks called on that thread. Each
 * hook turns a ProgressMeter reading into a ProgressView and queues its application to the
 * window's thread. The result comes back the same way to finish, which quits after a current or
 * updated outcome and shows the reason after a failure. The destructor raises abort_ and joins, so
 * the thread does not outlive the window.
 */
#include "gui/updater/update_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "gui/updater/progress_frame.h"

static void initUpdaterResources() { Q_INIT_RESOURCE(update); }

namespace vantrell {

UpdateWindow::UpdateWindow(UpdateJobOptions options,
                           std::function<void(const std::filesystem::path&)> startProgram,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      options_(std::move(options)),
      startProgram_(std::move(startProgram)) {
    initUpdaterResources();
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("升级程序"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(580, 309);
    progress = new ProgressFrame(this);
    progress->setGeometry(rect());
    progress->panel->setGeometry(progress->rect());
    progress->background->setGeometry(progress->rect());
    connect(progress, &ProgressFrame::closeClicked, this, &UpdateWindow::cancelAndQuit);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

UpdateWindow::~UpdateWindow() {
    abort_ = true;
    if (thread_.joinable()) thread_.join();
}

void UpdateWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts the job; assigning a new thread to a still-joinable thread_ would
    // call std::terminate.
    if (shown_) return;
    shown_ = true;
    startUpdate();
}

void UpdateWindow::startUpdate() {
    meter_.start();
    UpdateJobHooks hooks;
    // The notifications come on the update thread; the panel changes on this one.
    auto post = [this](const ProgressView& v, bool repaintNow) {
        QMetaObject::invokeMethod(
            this,
            [this, v, repaintNow] {
                progress->apply(v);
                if (repaintNow) repaint();
            },
            Qt::QueuedConnection);
    };
    hooks.workBegin = [this, post](std::int64_t total) { post(meter_.workBegin(total), true); };
    hooks.work = [this, post](std::int64_t count) {
        if (auto v = meter_.work(count)) post(*v, false);
    };
    hooks.workEnd = [this, post] { post(meter_.workEnd(), false); };
    hooks.startProgram = startProgram_;
    thread_ = std::thread([this, hooks = std::move(hooks)] {
        UpdateJob job(options_, hooks, &abort_);
        UpdateResult r = job.run();
        QMetaObject::invokeMethod(
            this, [this, r = std::move(r)] { finish(r); }, Qt::QueuedConnection);
        finished_ = true;
    });
}

// Runs on the window's thread through the queued call. Failed keeps the window open with the
// reason shown. Aborted leaves everything as is, since cancelAndQuit has already asked the
// application to quit.
void UpdateWindow::finish(const UpdateResult& result) {
    outcome_ = result.outcome;
    switch (result.outcome) {
        case UpdateOutcome::Current:
        case UpdateOutcome::Updated:
            close();
            QCoreApplication::quit();
            break;
        case UpdateOutcome::Failed:
            progress->showReason(QString::fromStdString(result.reason));
            break;
        case UpdateOutcome::Aborted:
            break;
    }
}

void UpdateWindow::cancelAndQuit() {
    abort_ = true;  // a transfer in flight stops at its next progress check
    QCoreApplication::quit();
}

}  // namespace vantrell
