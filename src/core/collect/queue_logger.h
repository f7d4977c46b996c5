#pragma once

#include <functional>
#include <string>
#include <thread>

#include "core/base/logger.h"
#include "core/collect/main_thread_queue.h"

namespace vantrell {

// A Logger callable from any thread: stamps the line at the call and appends it on the main
// thread through the queue (directly when called on the main thread itself).
class QueueLogger : public Logger {
  public:
    using Sink = std::function<void(const std::string& line)>;
    QueueLogger(MainThreadQueue& queue, Sink sink);
    void log(const std::string& logstr) override;

  private:
    MainThreadQueue& queue_;
    Sink sink_;
    std::thread::id mainThread_;
};

}  // namespace vantrell
