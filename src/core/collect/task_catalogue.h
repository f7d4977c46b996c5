#pragma once

#include <array>
#include <chrono>
#include <string>

#include "core/base/text_codec.h"

namespace vantrell {

// The nine collection tasks, by the number the back office and the log know them by.
enum class Task : int {
    Online = 0,           // on-line customers
    PositionSummary = 1,  // positions summed by product and direction
    MemberExposure = 5,   // the member's own balance and risk rate
    PositionDetails = 6,  // open positions one by one
    CustomerFunds = 10,   // funds of every customer
    Accounts = 20,        // customer accounts (kaihu)
    Quote = 22,           // the quote of the product
    Transfers = 23,       // deposits and withdrawals (churujin)
    MonthlyFunds = 30,    // this month's funds report
};

constexpr int taskIndex(Task task) { return static_cast<int>(task); }

// What the monitor knows of one task besides its request and its parser.
struct TaskInfo {
    Task task;
    const char* logName;  // in log lines: "<name>采集失败:...", "<name>采集已恢复"
    std::chrono::milliseconds pause;  // between the end of one poll and the next ("flushtime")
    AnswerEncoding answerEncoding;    // "zfj"
    bool countsTowardFreshness;       // its answers keep the figures from being shown as old
};

// The catalogue, in the order the workers start.
extern const std::array<TaskInfo, 9> kTaskCatalogue;

// The catalogue row of a task number; nullptr for a number outside the catalogue.
const TaskInfo* findTask(int index);
const TaskInfo& taskInfo(Task task);

// The log name of a task number; "任务<n>" outside the catalogue.
std::string taskLogName(int index);

}  // namespace vantrell
