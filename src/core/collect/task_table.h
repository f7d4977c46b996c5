#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/collect/task_requests.h"
#include "core/collect/task_results.h"

namespace vantrell {

// The per-task hooks of a worker: request building and answer parsing.
class TaskTable {
  public:
    virtual ~TaskTable() = default;
    virtual TaskRequest buildTaskRequest(int index, const std::string& aid) = 0;
    // Parses a decoded answer. Empty when the task delivers nothing; throws on errors.
    virtual std::optional<TaskResult> parseAnswer(int index, std::string_view page) = 0;
};

}  // namespace vantrell
