#pragma once

#include <functional>
#include <map>
#include <memory>

#include "core/base/logger.h"
#include "core/collect/poll_record.h"

namespace vantrell {

// The main thread's handler of handed-over results: dispatches a record by task index to its
// processor, writes a processor's error to the log, and always disposes of the record.
class ResultHandler {
  public:
    using Processor = std::function<void(PollRecord&)>;

    explicit ResultHandler(Logger& logger) : logger_(logger) {}

    void on(int index, Processor processor) { processors_[index] = std::move(processor); }
    void handle(int index, std::unique_ptr<PollRecord> record);

  private:
    Logger& logger_;
    std::map<int, Processor> processors_;
};

}  // namespace vantrell
