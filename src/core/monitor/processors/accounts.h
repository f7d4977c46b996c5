#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// One customer account read from a row piece of the accounts table: name, organisation,
// activation date ("yyyy-mm-dd"), available funds, record key.
std::vector<std::string> parseAccountRow(std::string_view piece);

// Task 20: adds the accounts of the answer to ListView_kehuweihu (updating those already
// listed), orders it by available funds and writes the total, today's and this month's
// account counts. An answer without any row piece leaves the list and the counts alone.
void processAccounts(MonitorEnv& env, const AccountsResult& accounts);

}  // namespace vantrell
