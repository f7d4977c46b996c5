#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vantrell {

// The skeleton of a class that works on a thread of its own: the thread starts with the object
// and ends before the object's members go. The class's loop waits on wake_ under mutex_ for its
// work or for stop_; the class keeps the state it shares with the loop under the same mutex_.
class WorkerThread {
  public:
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

  protected:
    WorkerThread() = default;
    // The derived destructor stops the thread first (its loop uses the derived members); one
    // still running here is stopped and joined.
    ~WorkerThread();

    // Runs body on the thread; called last in the derived constructor.
    void startThread(std::function<void()> body);
    // Sets stop_ under mutex_ and wakes the loop; does not wait for it.
    void requestStop();
    // Waits until the thread has ended; does nothing when it has already.
    void joinThread();
    // requestStop(), then joinThread(): first in the derived destructor.
    void stopThread();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // under mutex_

  private:
    std::thread thread_;
};

}  // namespace vantrell
