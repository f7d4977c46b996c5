#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// Task 0: keeps ListView_zaixianjiankong in step with the customers on line, shows their number,
// marks shared addresses and raises the new-login, watched place and large-funds alarms.
void processOnline(MonitorEnv& env, const OnlineResult& online);
// As processOnline, then hands the customer numbers the list holds to publish however the
// processing ends: customers who logged off leave the published numbers even when a new
// customer's address lookup fails.
void processOnline(MonitorEnv& env, const OnlineResult& online,
                   const std::function<void(std::unordered_set<std::string>)>& publish);

// The addresses whose places processOnline will look up for this answer, given the customer
// numbers the list holds (onlineCustomerNumbers) and the exempt address: every customer of a
// first fill, else the new customers and those sharing an address. An address looked up in
// vain here costs a request, one missed is looked up by the processing.
std::vector<std::string> onlineAddressesToLookUp(const OnlineResult& online,
                                                 const std::unordered_set<std::string>& listed,
                                                 const std::string& exemptIp);

// The customer numbers that the online list holds, for the customer-funds parser.
std::unordered_set<std::string> onlineCustomerNumbers(const MonitorModel& model);

}  // namespace vantrell
