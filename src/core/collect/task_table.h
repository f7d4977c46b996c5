#pragma once

#include <optional>
#include <stdexcept>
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
    // True when the answer's GB18030 bytes can go to parseGb18030Answer as they are; otherwise
    // the worker decodes the answer for parseAnswer.
    virtual bool parsesGb18030(int /*index*/, std::string_view /*bytes*/) { return false; }
    // What parseAnswer gives for the decoded answer; only where parsesGb18030 holds.
    virtual std::optional<TaskResult> parseGb18030Answer(int /*index*/,
                                                         std::string_view /*bytes*/) {
        throw std::logic_error("this task table parses answers from their text");
    }
};

}  // namespace vantrell
