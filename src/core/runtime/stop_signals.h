#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/base/signal_wake.h"

namespace vantrell {

// The headless monitor's signals, for as long as the object lives (one at a time):
// - SIGINT and SIGTERM ask it to stop. Their handler only raises a flag and writes a byte to a
//   pipe; a thread of its own watches the pipe and runs the stop action at once, so a transfer
//   that holds the main loop (an SMS send, an IP lookup) is aborted instead of running to its
//   time-out.
// - SIGPIPE is ignored: when the reader of standard output goes away, writes to it fail and the
//   monitor goes on.
// The previous dispositions come back at the end.
class StopSignals {
  public:
    // Keeps a stop action in force while it lives (the action may touch objects that go before
    // the signals do).
    class Action {
      public:
        explicit Action(StopSignals& signals) : signals_(signals) {}
        ~Action() { signals_.setAction({}); }
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

      private:
        StopSignals& signals_;
    };

    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once SIGINT or SIGTERM came.
    bool requested() const { return wake_->signalled(); }
    // Runs action on the watching thread when the stop is asked for (at once when it was
    // already), until the Action returned goes.
    [[nodiscard]] Action whenStopped(std::function<void()> action);

  private:
    void setAction(std::function<void()> action);
    void runAction();
    void watch();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<SignalWake> wake_;
    struct sigaction previousPipe_ {};
    std::atomic<bool> ending_{false};
    std::mutex actionMutex_;
    std::function<void()> action_;
    std::thread watcher_;
};

}  // namespace vantrell
