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

#include "core/base/guarded.h"
#include "core/base/text_codec.h"
#include "core/collect/main_thread_queue.h"
#include "core/collect/task_table.h"
#include "core/net/http_client.h"

namespace vantrell {

class PollWorker;

// What every poll carries: the session id ("AUsessionId") and the cookie of the sign-in.
struct BackOfficeSession {
    std::string aid;
    std::string cookie;
};

// The collection workers, the request lock that serialises their polls, the running flag,
// and the hand-off of each result to the main thread.
class CollectEngine {
  public:
    // A page that never ends, or trickles, cannot hold a worker (or the memory) for ever.
    static constexpr std::chrono::milliseconds kMaxPageTime = std::chrono::minutes(2);
    static constexpr std::int64_t kMaxPageBytes = 64LL * 1024 * 1024;

    // Runs on the main thread for every handed-over result; owns and disposes of it.
    using ResultHandler = std::function<void(int index, TaskResult result)>;
    // Told after every poll: the reason of a failure, or empty for an answered poll.
    using PollObserver = std::function<void(int index, const std::string& error)>;
    // Runs on the worker between the parse and the hand-off, outside the request lock, so other
    // tasks poll meanwhile: the slow work a result needs before the main thread takes it.
    using ResultPreparer = std::function<void(int index, TaskResult& result)>;

    // Every page request (the surface page too) waits as `timeouts` say, at most kMaxPageTime
    // in all, and reads at most `maxPageBytes`.
    CollectEngine(TaskTable& tasks, MainThreadQueue& queue, ResultHandler handler,
                  Timeouts timeouts = {}, std::int64_t maxPageBytes = kMaxPageBytes);
    ~CollectEngine();

    void setRunning(bool running);
    bool running() const { return running_.load(); }
    std::int64_t maxPageBytes() const { return maxPageBytes_; }
    void setPollObserver(PollObserver observer) { observer_ = std::move(observer); }
    // Before the first worker starts.
    void setResultPreparer(ResultPreparer preparer) { preparer_ = std::move(preparer); }

    // The session of every later poll.
    void setSession(BackOfficeSession session) { session_.set(std::move(session)); }
    // A new session while the workers run: it becomes the session of every later poll, and
    // the workers end their pauses so that every task (the half-hourly ones too) is polled
    // with it at once.
    void renewSession(BackOfficeSession session);
    BackOfficeSession session() const { return session_.get(); }

    // Creates and starts one worker for task `index`, whose answers come in `answerEncoding`,
    // pausing `pause` after every poll. Each poll carries the session current when it starts.
    void startWorker(int index, AnswerEncoding answerEncoding, std::chrono::milliseconds pause);

    // Clears the running flag, wakes pausing workers, aborts transfers in flight, releases
    // workers waiting on the main thread and waits up to bound for them. True when every
    // worker has ended; otherwise the engine must be kept alive (leaked) by its owner.
    bool shutdown(std::chrono::milliseconds bound);

  private:
    friend class PollWorker;
    // The count of renewals so far; a worker takes it before it reads the session of a poll.
    std::uint64_t renewals() const;
    // Waits `length`, or until the running flag is cleared or the session has been renewed
    // since `renewals` (as renewals() gave it before the poll).
    void pause(std::chrono::milliseconds length, std::uint64_t renewals);

    TaskTable& tasks_;
    MainThreadQueue& queue_;
    ResultHandler handler_;
    PollObserver observer_;
    ResultPreparer preparer_;
    Timeouts timeouts_;
    std::int64_t maxPageBytes_;
    std::atomic<bool> running_{false};
    std::atomic<bool> abort_{false};
    std::mutex requestLock_;
    Guarded<BackOfficeSession> session_;
    mutable std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
    std::uint64_t renewals_ = 0;  // under pauseMutex_
    std::atomic<int> active_{0};
    std::mutex workersMutex_;
    std::vector<std::unique_ptr<PollWorker>> workers_;
};

}  // namespace vantrell
