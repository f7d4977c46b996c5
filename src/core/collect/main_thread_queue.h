#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace vantrell {

// Hands work from worker threads to the main thread. A worker's synchronous hand-off waits
// until the main thread has run it; close() releases every waiter so that no thread stays
// blocked on a main thread that has stopped handling results.
class MainThreadQueue {
  public:
    // wake is called (on any thread) when work arrives, to ask the main thread to call
    // runPending(); the headless loop passes nothing and waits in waitAndRunPending().
    explicit MainThreadQueue(std::function<void()> wake = {});

    // Runs fn on the main thread and waits until it has run. False when the queue is closed
    // before fn ran; fn is then never run.
    bool runSync(std::function<void()> fn);
    // Queues fn for the main thread without waiting (dropped after close).
    void post(std::function<void()> fn);

    // Main thread: runs everything queued so far.
    void runPending();
    // Main thread: waits up to max for work, then runs it.
    void waitAndRunPending(std::chrono::milliseconds max);
    // No more work is run; waiting workers return at once.
    void close();
    bool closed() const;

  private:
    struct Job {
        std::function<void()> fn;
        bool sync = false;
        bool done = false;
    };
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_, finished_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool closed_ = false;
};

}  // namespace vantrell
