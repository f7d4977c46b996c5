/*
 * Turns SIGINT and SIGTERM into a call of close on the GUI thread: SignalWake writes to one end of
 * a nonblocking socket pair, a QSocketNotifier watches the other end, and onSignalled runs close
 * at most once.
 */
#include "gui/base/close_on_signals.h"

#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "core/base/signal_wake.h"

namespace vantrell {

CloseOnSignals::CloseOnSignals(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0)
        throw std::runtime_error("cannot make the signal socket pair");
    notifier_ = new QSocketNotifier(sockets_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseOnSignals::onSignalled);
    wake_ = std::make_unique<SignalWake>(std::initializer_list<int>{SIGINT, SIGTERM}, sockets_[0]);
}

CloseOnSignals::~CloseOnSignals() {
    wake_.reset();
    delete notifier_;
    ::close(sockets_[0]);
    ::close(sockets_[1]);
}

void CloseOnSignals::onSignalled() {
    char bytes[64];
    // Drains every queued byte, so several signals before the notifier fires cause one activation;
    // being nonblocking, the read stops once empty.
    while (::read(sockets_[1], bytes, sizeof bytes) > 0) {
    }
    if (closed_) return;
    closed_ = true;
    if (close_) close_();
}

}  // namespace vantrell
