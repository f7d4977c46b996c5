#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

namespace vantrell {

class SignalWake;

// SIGTERM and SIGINT (a kill, a logout, a session manager) close the window as its own close
// does, so that the close's work is done: the workers stop and the journal writes what is
// queued. The handler only writes a byte to a socket pair; a QSocketNotifier on the other end
// runs close on the main thread, as an event. The previous handlers come back at the end; one
// object at a time.
class CloseOnSignals : public QObject {
    Q_OBJECT
  public:
    explicit CloseOnSignals(std::function<void()> close, QObject* parent = nullptr);
    ~CloseOnSignals() override;

    // True once a signal ran close: the event loop, when it has not started yet, need not run.
    bool closed() const { return closed_; }

  private:
    void onSignalled();

    std::function<void()> close_;
    bool closed_ = false;
    int sockets_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<SignalWake> wake_;
};

}  // namespace vantrell
