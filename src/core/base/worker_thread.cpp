/*
 * Runs a derived worker's loop on its own thread; stopping signals the loop, then joins it.
 */
#include "core/base/worker_thread.h"

#include <utility>

namespace vantrell {

WorkerThread::~WorkerThread() { stopThread(); }

void WorkerThread::startThread(std::function<void()> body) {
    thread_ = std::thread(std::move(body));
}

void WorkerThread::requestStop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so a loop about to wait cannot miss it.
        stop_ = true;
    }
    wake_.notify_all();
}

void WorkerThread::joinThread() {
    if (thread_.joinable()) thread_.join();
}

void WorkerThread::stopThread() {
    requestStop();
    joinThread();
}

}  // namespace vantrell
