#pragma once

#include <functional>
#include <map>
#include <memory>

#include "collect/tmydata.h"
#include "shell/logger.h"

namespace vantrell {

// The main thread's handler of handed-over results: dispatches a record by task index to its
// processor, writes a processor's error to the log, and always disposes of the record.
class ResultHandler {
  public:
    using Processor = std::function<void(TMyData&)>;

    explicit ResultHandler(Logger& logger) : logger_(logger) {}

    void on(int index, Processor processor) { processors_[index] = std::move(processor); }
    void handle(int index, std::unique_ptr<TMyData> record);

  private:
    Logger& logger_;
    std::map<int, Processor> processors_;
};

}  // namespace vantrell
