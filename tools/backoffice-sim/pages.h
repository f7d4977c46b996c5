#pragma once

#include <string>
#include <vector>

#include "core/base/clock.h"
#include "sim_state.h"

namespace vantrell::sim {

// The task pages, rendered as UTF-8 text; the server encodes the HTML ones in GB18030.
// Each takes the page size the request asked for.
std::string renderOnline(const SimState& s, int pageSize);     // task 0, JSON
std::string renderSummary(const SimState& s);                  // task 1, JSON array
std::string renderExposure(const SimState& s, int pageSize);   // task 5, JSON
std::string renderPositions(const SimState& s, int pageSize);  // task 6, JSON
std::string renderFunds(const SimState& s, int rows);          // task 10, HTML
std::string renderAccounts(const SimState& s, int rows);       // task 20, HTML
std::string renderQuote(const SimState& s, int rows);          // task 22, HTML
// Task 23: the transfers of the days from..to ("yyyy-mm-dd"), newest first.
std::string renderTransfers(const SimState& s, const std::string& from, const std::string& to,
                            int pageSize);
// Task 30: the cleared days from..to before today.
std::string renderReport(const SimState& s, const std::string& from, const std::string& to,
                         const std::string& today, int rows);

std::string renderLoginPage(const std::string& error);
std::string renderSurfacePage(const std::string& aid, const std::string& user);
std::string renderCalendar(const LocalDateTime& now);

// The positions of one contract, summed; only contracts with positions are listed.
struct ContractSummary {
    int size = 0;
    int buyQty = 0, sellQty = 0;
    double buyAvg = 0, sellAvg = 0;
    double buyPl = 0, sellPl = 0;
};
std::vector<ContractSummary> contractSummaries(const SimState& s);

// One customer's line of the funds report for one cleared day.
struct ReportRow {
    std::string date;
    std::size_t customer = 0;
    double begin = 0, fundio = 0, closePl = 0, holdPl = 0, plSum = 0;
    double mktFee = 0, memberFee = 0, customerFee = 0, margin = 0, end = 0;
};
std::vector<ReportRow> reportRows(const SimState& s, const std::string& from, const std::string& to,
                                  const std::string& today);

// The member unit's exposure figures of task 5.
struct Exposure {
    double lastBalance = 0;
    double balance = 0;
    std::string riskRate;
};
Exposure memberExposure(const SimState& s);

// The transfers of the days from..to, newest first.
std::vector<const SimTransfer*> transfersBetween(const SimState& s, const std::string& from,
                                                 const std::string& to);

// Common frame of the back office's list pages; body is the inner markup.
std::string pageFrame(const std::string& title, const std::string& body);
std::string htmlEscape(const std::string& text);

}  // namespace vantrell::sim
