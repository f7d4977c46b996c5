#pragma once

#include <string_view>

#include "core/collect/answer_parser.h"
#include "core/collect/poll_record.h"

namespace vantrell {

// The parsers of the back office's HTML answers, one per task; see parseAnswer for what each
// record holds. Each throws on an error of its answer.
void parseCustomerFunds(std::string_view con, const ParseContext& ctx, PollRecord& r);  // task 10
void parseCustomerAccounts(std::string_view con, PollRecord& r);                        // task 20
void parseQuote(std::string_view con, PollRecord& r);                                   // task 22
void parseMoneyInfo(std::string_view con, PollRecord& r);                               // task 23
// Task 30; false when the page has no table body (nothing is delivered then).
bool parseMonthlyFunds(std::string_view con, PollRecord& r);

}  // namespace vantrell
