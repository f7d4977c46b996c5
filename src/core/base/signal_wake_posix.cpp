/*
 * Installs one shared handler for the given signals. It sets a process-wide flag and writes one
 * byte to the stored descriptor, and the destructor restores the saved handlers and clears the
 * descriptor.
 */
#include <atomic>
#include <cerrno>

#include <unistd.h>

#include "core/base/signal_wake.h"

namespace vantrell {
namespace {

// Lock-free atomics: the only state the handler touches.
std::atomic<bool> signalledFlag{false};
std::atomic<int> wakeFd{-1};

extern "C" void onWakeSignal(int) {
    // errno is saved and restored because the write may change it under the interrupted code.
    const int savedErrno = errno;
    signalledFlag.store(true);
    if (const int fd = wakeFd.load(); fd >= 0) {
        const char byte = 's';
        (void)!::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

SignalWake::SignalWake(std::initializer_list<int> caught, int fd)
    : signals_(caught), previous_(caught.size()) {
    signalledFlag.store(false);
    wakeFd.store(fd);
    struct sigaction action {};
    action.sa_handler = onWakeSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets interrupted system calls resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < signals_.size(); ++i)
        ::sigaction(signals_[i], &action, &previous_[i]);
}

SignalWake::~SignalWake() {
    for (std::size_t i = 0; i < signals_.size(); ++i)
        ::sigaction(signals_[i], &previous_[i], nullptr);
    wakeFd.store(-1);
}

bool SignalWake::signalled() const { return signalledFlag.load(); }

}  // namespace vantrell
