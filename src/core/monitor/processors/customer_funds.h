#pragma once

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// Task 10: keeps ListView_kehuzijinchaxun in step with the customers of the answer, raises the
// customer-profit alarm for customers entering the list, and writes the day's and the month's
// money figures. An answer without customer rows changes nothing.
void processCustomerFunds(MonitorEnv& env, CustomerFundsResult& funds);

}  // namespace vantrell
