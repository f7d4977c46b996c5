#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/collect/task_results.h"

namespace vantrell {

// What a parse reads besides the answer, handed over by the worker once per poll.
struct ParseContext {
    // The customer numbers of the online-customers list, as the main thread last published
    // them; null counts as nobody on line.
    std::shared_ptr<const std::unordered_set<std::string>> online;
    // The large-funds amount setting ("dazijinedu"), in units of ten thousand yuan.
    std::string largeFundsLevel;
};

// Parses the decoded answer `page` of task `index` into its task's result (task_results.h says
// what each holds). Throws on every error (the poll then ends without a result); returns
// nullopt when the task delivers nothing for this answer (task 5 without records, task 30
// without the table body).
std::optional<TaskResult> parseAnswer(int index, std::string_view page, const ParseContext& ctx);

// True when the GB18030 bytes of an answer to task `index` can be parsed as they are, with
// parseGb18030Answer: task 10's page with its table body. Its table makes it a data page, so
// the login check gives the same on its bytes as on its text.
bool parsesGb18030(int index, std::string_view bytes);
// What parseAnswer gives for the decoded answer, from its GB18030 bytes; only for an answer for
// which parsesGb18030 holds (throws std::logic_error otherwise).
std::optional<TaskResult> parseGb18030Answer(int index, std::string_view bytes,
                                             const ParseContext& ctx);

// True when the decoded answer `page` is a data page of task `index`, however few its records:
// for the JSON tasks a text that starts as a JSON document, for the HTML tasks a page with its
// task's table (the table component's body; the summary row of the transfers page). False for a
// number outside the catalogue.
bool holdsTaskData(int index, std::string_view page);

}  // namespace vantrell
