/*
 * Worker threads hand jobs to the main thread with runSync or post, and the main thread drains
 * them in runPending, after the wake callback or from waitAndRunPending. Jobs are shared, so a
 * runSync caller still reads done after the main thread has popped its job. close drops queued
 * jobs and wakes both condition variables.
 */
#include "core/collect/main_thread_queue.h"

namespace vantrell {

MainThreadQueue::MainThreadQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

bool MainThreadQueue::runSync(std::function<void()> fn) {
    auto job = std::make_shared<Job>();
    job->fn = std::move(fn);
    job->sync = true;
    std::unique_lock lock(mutex_);
    if (closed_) return false;
    jobs_.push_back(job);
    arrived_.notify_all();
    if (wake_) {
        // wake runs without mutex_, so a wake that calls runPending directly cannot deadlock on
        // it.
        lock.unlock();
        wake_();
        lock.lock();
    }
    finished_.wait(lock, [&] { return job->done || closed_; });
    return job->done;
}

void MainThreadQueue::post(std::function<void()> fn) {
    auto job = std::make_shared<Job>();
    job->fn = std::move(fn);
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        jobs_.push_back(std::move(job));
        arrived_.notify_all();
    }
    if (wake_) wake_();
}

void MainThreadQueue::runPending() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            // closed_ is checked before each job, so close stops the drain between jobs.
            if (closed_ || jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // fn runs outside the lock, so it may queue more work, which this same loop then runs.
        try {
            job->fn();
        } catch (...) {
            // A job reports its own errors; nothing may escape into the event loop.
        }
        // done is set under the lock that runSync's predicate reads, so its waiter cannot miss it.
        std::lock_guard lock(mutex_);
        job->done = true;
        finished_.notify_all();
    }
}

void MainThreadQueue::waitAndRunPending(std::chrono::milliseconds max) {
    {
        std::unique_lock lock(mutex_);
        // Only waits here; runPending takes the jobs afterwards.
        arrived_.wait_for(lock, max, [&] { return closed_ || !jobs_.empty(); });
    }
    runPending();
}

void MainThreadQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // The waiters of dropped synchronous jobs see closed_ and return false.
    jobs_.clear();
    arrived_.notify_all();
    finished_.notify_all();
}

bool MainThreadQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace vantrell
