#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/collect/poll_record.h"

namespace vantrell {

// What a parse reads besides the answer, handed over by the worker once per poll.
struct ParseContext {
    // The customer numbers of the online-customers list, as the main thread last published
    // them; null counts as nobody on line.
    std::shared_ptr<const std::unordered_set<std::string>> online;
    // The large-funds amount setting ("dazijinedu"), in units of ten thousand yuan.
    std::string dazijinedu;
};

// A parsed answer. record->jsonarr (tasks 0, 1, 6) points into *doc or into *emptyArray; both
// live as long as this object, also after a move.
struct ParsedAnswer {
    std::unique_ptr<nlohmann::json> doc;
    std::unique_ptr<PollRecord> record;
    std::unique_ptr<nlohmann::json> emptyArray;
};

// Parses the decoded answer `con` of task `index`. Throws on every error (the poll then ends
// without a result); returns nullopt when the task delivers nothing for this answer.
//
// What the record holds, by task:
//   0, 6   jsonarr: the "data" array, or an empty array when "pageInfo.totalRecords" is not
//          positive.
//   1      jsonarr: the answer's bare array.
//   5      arrdata: {"lastbalance", "balance", "riskrate"} of the first "data" element, in this
//          order, as texts (a number as its decimal text, a missing member empty); nullopt
//          when "pageInfo.totalRecords" is not positive. Shown by the main window, not
//          dispatched.
//   10     listdata: customer rows of 13 texts; listDouble: the 13 totals. A page without the
//          table body gives a record with neither.
//   20     arrdata: the table body's row pieces with tabs removed; the last piece is always the
//          remainder after the final "</tr>" (empty when the body ends with it), not a row.
//          Empty without the table body.
//   22     arrdata: {buy price, sell price, day's high, day's low, quote time}, in this order,
//          trimmed. Shown by the main window, not dispatched.
//   23     listdata: records of 6 texts (time, name, type, amount, status, key); datainfo: the
//          summary row's pieces at "<td".
//   30     arrdata: as task 20 with the tabs kept; nullopt without the table body.
//   other  an empty record.
std::optional<ParsedAnswer> parseAnswer(int index, std::string_view con, const ParseContext& ctx);

}  // namespace vantrell
