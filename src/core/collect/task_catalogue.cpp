/*
 * Holds the fixed table of the nine collection tasks, with each task's log name, pause between
 * polls, answer encoding and freshness flag, and looks rows up by task number. taskInfo turns a
 * missing row into a logic_error, while taskLogName falls back to a made-up name, so code that may
 * see any number uses findTask or taskLogName.
 */
#include "core/collect/task_catalogue.h"

#include <stdexcept>

namespace vantrell {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
constexpr auto kUtf8 = AnswerEncoding::Utf8;
constexpr auto kGb18030 = AnswerEncoding::Gb18030;

// clang-format off
const std::array<TaskInfo, 9> kTaskCatalogue = {{
    {Task::Accounts,        "客户开户", minutes(30), kGb18030, false},
    {Task::PositionSummary, "持仓汇总", seconds(1),  kUtf8,    true},
    {Task::PositionDetails, "持仓明细", seconds(1),  kUtf8,    true},
    {Task::MemberExposure,  "会员头寸", seconds(1),  kUtf8,    true},
    {Task::Quote,           "行情",     seconds(1),  kGb18030, true},
    {Task::Online,          "在线客户", seconds(1),  kUtf8,    true},
    {Task::Transfers,       "出入金",   seconds(1),  kGb18030, true},
    {Task::MonthlyFunds,    "月度资金", minutes(60), kGb18030, false},
    {Task::CustomerFunds,   "客户资金", seconds(1),  kGb18030, true},
}};
// clang-format on

const TaskInfo* findTask(int index) {
    // A linear scan of nine rows that returns the first match; every Task value appears in exactly
    // one row.
    for (const TaskInfo& t : kTaskCatalogue)
        if (taskIndex(t.task) == index) return &t;
    return nullptr;
}

const TaskInfo& taskInfo(Task task) {
    const TaskInfo* t = findTask(taskIndex(task));
    // Reached only for a Task value cast from a number with no catalogue row.
    if (!t) throw std::logic_error("task " + std::to_string(taskIndex(task)) + " not catalogued");
    return *t;
}

std::string taskLogName(int index) {
    const TaskInfo* t = findTask(index);
    return t ? std::string(t->logName) : "任务" + std::to_string(index);
}

}  // namespace vantrell
