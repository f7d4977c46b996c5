#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collect/poll_record.h"
#include "core/collect/task_requests.h"

namespace vantrell {

// What one poll hands to the main thread: the record and whatever the record's references
// point into (the parsed JSON document), kept alive until the hand-off has returned.
struct PollResult {
    std::shared_ptr<void> keepAlive;
    std::unique_ptr<PollRecord> record;
};

// The per-task hooks of a worker: request building and answer parsing.
class TaskTable {
  public:
    virtual ~TaskTable() = default;
    virtual TaskRequest buildTaskRequest(int index, const std::string& aid) = 0;
    // Parses a decoded answer. Empty when the task delivers nothing; throws on errors.
    virtual std::optional<PollResult> parseAnswer(int index, std::string_view con) = 0;
};

}  // namespace vantrell
