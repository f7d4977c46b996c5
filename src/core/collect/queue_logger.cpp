/*
 * Formats each line with the clock's time at the call, then writes it directly on the constructing
 * thread, or posts it through the queue from any other thread.
 */
#include "core/collect/queue_logger.h"

namespace vantrell {

QueueLogger::QueueLogger(MainThreadQueue& queue, Sink sink)
    : queue_(queue), sink_(std::move(sink)), mainThread_(std::this_thread::get_id()) {}

void QueueLogger::log(const std::string& logstr) {
    std::string line = formatLogLine(Clock::instance().now(), logstr);
    if (std::this_thread::get_id() == mainThread_) {
        sink_(line);
        return;
    }
    queue_.post([this, line = std::move(line)] { sink_(line); });
}

}  // namespace vantrell
