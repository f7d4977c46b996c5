#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/collect/main_thread_queue.h"
#include "core/collect/task_table.h"

namespace vantrell {

class PollWorker;

// The collection workers, the request lock that serialises their polls, the running flag,
// and the hand-off of each result to the main thread.
class CollectEngine {
  public:
    struct Options {
        long connectTimeoutMs = 30000;
        long readTimeoutMs = 30000;
        // A page that never ends, or trickles, cannot hold a worker (or the memory) for ever.
        long totalTimeoutMs = 120000;
        std::int64_t maxPageBytes = 64LL * 1024 * 1024;
    };
    // Runs on the main thread for every handed-over result; owns and disposes of the record.
    using ResultHandler = std::function<void(int index, std::unique_ptr<PollRecord> record)>;
    // Told after every poll: the reason of a failure, or empty for an answered poll.
    using PollObserver = std::function<void(int index, const std::string& error)>;

    CollectEngine(TaskTable& tasks, MainThreadQueue& queue, ResultHandler handler, Options options);
    CollectEngine(TaskTable& tasks, MainThreadQueue& queue, ResultHandler handler);
    ~CollectEngine();

    void setRunning(bool running);
    bool running() const { return running_.load(); }
    void setPollObserver(PollObserver observer) { observer_ = std::move(observer); }

    // Creates and starts one worker.
    void startWorker(const std::string& aid, const std::string& cookie, std::int32_t index,
                     std::int32_t zfj, std::int32_t flushtime);

    // Clears the running flag, wakes pausing workers, aborts transfers in flight, releases
    // workers waiting on the main thread and waits up to bound for them. True when every
    // worker has ended; otherwise the engine must be kept alive (leaked) by its owner.
    bool shutdown(std::chrono::milliseconds bound);

  private:
    friend class PollWorker;
    // Waits ms or until the running flag is cleared.
    void pause(std::int32_t ms);

    TaskTable& tasks_;
    MainThreadQueue& queue_;
    ResultHandler handler_;
    PollObserver observer_;
    Options options_;
    std::atomic<bool> running_{false};
    std::atomic<bool> abort_{false};
    std::mutex requestLock_;
    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
    std::atomic<int> active_{0};
    std::mutex workersMutex_;
    std::vector<std::unique_ptr<PollWorker>> workers_;
};

}  // namespace vantrell
