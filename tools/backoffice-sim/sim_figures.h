#pragma once

#include <string>
#include <vector>

#include "sim_state.h"

namespace vantrell::sim {

// What a customer's funds come to at the current price.
struct CustomerFigures {
    double holdPl = 0;  // floating profit and loss of the open positions
    double margin = 0;  // margin in use
    double equity = 0;  // opening + fundio + closed + holding - fee
    double available = 0;
    std::string risk;  // margin / equity, "12.34%"
};

double floatingPl(const SimPosition& p, double price);
double positionMargin(const SimPosition& p, double price);
std::vector<CustomerFigures> customerFigures(const SimState& s);

// Amount texts as the back office writes them: two decimals, and with thousands separators.
std::string money(double v);
std::string moneyGrouped(double v);
// The whole part of a two-decimal amount text, as the monitor reads it back (cut toward zero).
double wholeOf(double v);

}  // namespace vantrell::sim
