#pragma once

#include <optional>
#include <string_view>

#include "core/collect/answer_parser.h"
#include "core/collect/task_results.h"

namespace vantrell {

// The parsers of the back office's HTML answers, one per task; task_results.h says what each
// result holds. Each throws on an error of its answer.
CustomerFundsResult parseCustomerFunds(std::string_view page, const ParseContext& ctx);  // 10
// Task 10 from the answer's GB18030 bytes, decoding a row at a time: what parseCustomerFunds
// gives for the decoded page, without the page's text held beside its bytes.
CustomerFundsResult parseCustomerFundsGb18030(std::string_view bytes, const ParseContext& ctx);
AccountsResult parseCustomerAccounts(std::string_view page);  // 20
QuoteResult parseQuote(std::string_view page);                // 22
TransfersResult parseMoneyInfo(std::string_view page);        // 23
// Task 30; nullopt when the page has no table body (nothing is delivered then).
std::optional<MonthlyFundsResult> parseMonthlyFunds(std::string_view page);

// True when a page holds the transfers' summary row, which task 23's page has even without
// records.
bool hasTransfersSummary(std::string_view page);

}  // namespace vantrell
