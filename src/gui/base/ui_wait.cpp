#include "gui/base/ui_wait.h"

#include <exception>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

namespace vantrell {
namespace {

int waitDepth = 0;  // GUI thread only

}  // namespace

bool uiWaitInProgress() { return waitDepth > 0; }

void runKeepingUiAlive(const std::function<void()>& call) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    QEventLoop loop;
    std::exception_ptr error;
    std::thread helper([&] {
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        // Posted to the GUI thread: quits the loop once it runs, even if the call ended
        // before the loop started.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    ++waitDepth;
    loop.exec();
    --waitDepth;
    // Normally finished already; when the application is quitting the loop returns at once
    // and the call (its transfer aborted at close) is waited for here.
    helper.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace vantrell
