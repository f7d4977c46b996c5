/*
 * Turns SIGINT and SIGTERM into a call of the stop action on a watcher thread. SignalWake's
 * handler writes a byte to the pipe, and watch() reads it and runs action_ under actionMutex_. The
 * destructor sets ending_ and then writes a byte of its own, so the thread returns instead of
 * running the action.
 */
#include "core/runtime/stop_signals.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace vantrell {

StopSignals::StopSignals() {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the signal pipe");
    ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
    watcher_ = std::thread([this] { watch(); });
    wake_ = std::make_unique<SignalWake>(std::initializer_list<int>{SIGINT, SIGTERM}, pipe_[1]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previousPipe_);
}

StopSignals::~StopSignals() {
    ::sigaction(SIGPIPE, &previousPipe_, nullptr);
    wake_.reset();
    // A full pipe (EAGAIN) wakes the watcher as well.
    ending_.store(true);
    const char byte = 'e';
    while (::write(pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

StopSignals::Action StopSignals::whenStopped(std::function<void()> action) {
    setAction(std::move(action));
    // A stop asked for before the action was set runs the action at once, here on the calling
    // thread.
    if (requested()) runAction();
    return Action(*this);
}

void StopSignals::setAction(std::function<void()> action) {
    std::lock_guard lock(actionMutex_);
    action_ = std::move(action);
}

void StopSignals::runAction() {
    std::lock_guard lock(actionMutex_);
    if (action_) action_();
}

void StopSignals::watch() {
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(pipe_[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 or an error other than EINTR ends the thread, as does any byte read once
        // ending_ is set.
        if (n <= 0 || ending_.load()) return;
        runAction();
    }
}

}  // namespace vantrell
