#pragma once

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/net/ip_places.h"

namespace vantrell {

// What the parse of one answer delivers, one type per task. Each processor takes exactly its
// task's type, so it can read only what its task's parser fills.

// Task 0: the customers on line.
struct OnlineResult {
    // The answer's "data" array, or an empty array when "pageInfo.totalRecords" is not
    // positive.
    nlohmann::json customers = nlohmann::json::array();
    // The places of the addresses its processing needs, looked up on the worker before the
    // hand-off so that the main thread waits for none; an address not here is looked up then.
    IpPlaces places{};
};

// Task 1: the positions summed by product and direction.
struct PositionSummaryResult {
    // The answer's bare array, one object per commodity.
    nlohmann::json positions = nlohmann::json::array();
};

// Task 5: the member's own figures, from the first "data" element, as texts (a number as its
// decimal text, a missing member empty). Delivered only when "pageInfo.totalRecords" is
// positive.
struct ExposureResult {
    std::string lastBalance;  // "lastbalance"
    std::string balance;      // "balance"
    std::string riskRate;     // "riskrate"
};

// Task 6: the open positions one by one.
struct PositionDetailsResult {
    // The answer's "data" array, or an empty array when "pageInfo.totalRecords" is not
    // positive.
    nlohmann::json positions = nlohmann::json::array();
};

// Task 10: the funds of every customer. A page without the table body gives neither rows nor
// totals.
struct CustomerFundsResult {
    std::vector<std::vector<std::string>> rows;  // 13 texts per customer
    std::vector<double> totals;                  // the 13 column totals
};

// Task 20: the customer accounts. The table body's row pieces with tabs removed; the last piece
// is always the remainder after the final "</tr>" (empty when the body ends with it), not a
// row. Empty without the table body.
struct AccountsResult {
    std::vector<std::string> rowPieces;
};

// Task 22: the quote of the product, each text trimmed.
struct QuoteResult {
    std::string buyPrice;
    std::string sellPrice;
    std::string high;  // the day's high
    std::string low;   // the day's low
    std::string time;  // the quote's time
};

// Task 23: deposits and withdrawals.
struct TransfersResult {
    // One record of 6 texts per transfer: time, name, type, amount, status, key.
    std::vector<std::vector<std::string>> records;
    // The summary row's pieces at "<td".
    std::vector<std::string> summaryCells;
};

// Task 30: this month's funds report. The row pieces as for task 20, with the tabs kept.
// Delivered only when the page has the table body.
struct MonthlyFundsResult {
    std::vector<std::string> rowPieces;
};

// The result of one parsed answer; std::monostate for a task number outside the catalogue.
using TaskResult = std::variant<std::monostate, OnlineResult, PositionSummaryResult, ExposureResult,
                                PositionDetailsResult, CustomerFundsResult, AccountsResult,
                                QuoteResult, TransfersResult, MonthlyFundsResult>;

}  // namespace vantrell
