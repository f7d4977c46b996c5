#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/base/worker_thread.h"
#include "core/escalation/escalation_ladder.h"

namespace vantrell {

class JournalStore;
class Logger;

// Runs the escalation ladder on a thread of its own, with a connection of its own to the
// journal: a pass at once and then every `every`. While the journal fails, one log line says
// why and the next pass connects again; one line reports the recovery.
class Escalator : private WorkerThread {
  public:
    using Connect = std::function<std::unique_ptr<JournalStore>()>;

    Escalator(Connect connect, EscalationLadder ladder, Logger& logger,
              std::chrono::milliseconds every = std::chrono::seconds(10));
    // Ends the statement in flight and stops the thread.
    ~Escalator();
    Escalator(const Escalator&) = delete;
    Escalator& operator=(const Escalator&) = delete;

    // Runs a pass now and waits until it has run; false on time-out.
    bool checkNow(std::chrono::milliseconds timeout);

  private:
    void run();
    void passOnce();
    bool stopping() const;

    Connect connect_;
    EscalationLadder ladder_;
    Logger& logger_;
    const std::chrono::milliseconds every_;

    // Under mutex_.
    std::condition_variable passed_;
    std::uint64_t asked_ = 0;   // passes asked for by checkNow
    std::uint64_t passes_ = 0;  // passes begun after each ask

    // The thread's connection, which the destructor closes (under storeMutex_).
    std::mutex storeMutex_;
    std::unique_ptr<JournalStore> store_;
    bool failing_ = false;  // thread only
};

}  // namespace vantrell
