#include "core/collect/answer_parser.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/base/text_ops.h"
#include "core/collect/markup_scan.h"
#include "core/collect/table_parsers.h"
#include "core/collect/task_catalogue.h"

namespace vantrell {
namespace {

using nlohmann::json;

// The integer at "pageInfo.totalRecords"; 0 when it is missing or not a number.
long long totalRecords(const json& doc) {
    if (!doc.is_object()) return 0;
    const auto info = doc.find("pageInfo");
    if (info == doc.end() || !info->is_object()) return 0;
    const auto total = info->find("totalRecords");
    if (total == info->end()) return 0;
    if (total->is_number_integer()) return total->get<long long>();
    if (total->is_number_unsigned()) {
        const auto u = total->get<unsigned long long>();
        return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    if (total->is_number_float()) {
        const double d = total->get<double>();
        return d >= 1 ? 1 : 0;  // only the sign matters here
    }
    if (total->is_string()) {
        const auto v = tryNumber(total->get_ref<const std::string&>());
        return v && *v >= 1 ? 1 : 0;
    }
    return 0;
}

// A member's text as the main window shows it: strings as they are, numbers as decimal text,
// a missing or null member empty.
std::string memberText(const json& obj, const char* name) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
    if (it->is_number_float()) return formatGeneral(it->get<double>());
    return it->dump();
}

// Answers nest three levels; far deeper ones are refused before parsing, since printing or
// comparing a value recurses once per level and would overflow the stack. A control byte
// inside a text (a stray byte in a customer's name) becomes a blank instead of failing the
// whole answer.
constexpr int kMaxNesting = 64;

// Scans the answer for its nesting (throws when too deep) and for control bytes inside its
// texts: with `blanked` each becomes a blank there and the scan goes on, without it the scan
// stops at the first and returns true.
bool scanAnswer(std::string_view page, std::string* blanked) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char c = page[i];
        if (inString) {
            if (static_cast<unsigned char>(c) < 0x20) {
                if (!blanked) return true;
                (*blanked)[i] = ' ';
            } else if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) throw std::runtime_error("the answer nests too deeply");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The answer is parsed where it lies unless a text holds a control byte.
json parseJson(std::string_view page) {
    if (!scanAnswer(page, nullptr)) return json::parse(page.begin(), page.end());
    std::string text(page);
    scanAnswer(page, &text);
    return json::parse(text);
}

json& dataArray(json& doc) {
    json& data = doc.at("data");
    if (!data.is_array()) throw std::runtime_error("the answer's \"data\" member is not an array");
    return data;
}

// Tasks 0 and 6: the "data" array when there are records, otherwise an empty array.
json pagedList(std::string_view page) {
    json doc = parseJson(page);
    // The array leaves the document: its elements are not copied.
    if (totalRecords(doc) > 0) return std::move(dataArray(doc));
    return json::array();
}

// Task 1: the answer is a bare array.
PositionSummaryResult parsePositionSummary(std::string_view page) {
    json doc = parseJson(page);
    if (!doc.is_array()) throw std::runtime_error("the position summary is not an array");
    return {std::move(doc)};
}

// Task 5: the three exposure texts of the first record.
std::optional<TaskResult> parseExposure(std::string_view page) {
    json doc = parseJson(page);
    if (totalRecords(doc) <= 0) return std::nullopt;
    const json& first = dataArray(doc).at(0);
    return ExposureResult{memberText(first, "lastbalance"), memberText(first, "balance"),
                          memberText(first, "riskrate")};
}

// True when the text, past blanks and a byte-order mark, opens an object or an array.
bool startsAsJson(std::string_view page) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (page.starts_with(kBom)) page.remove_prefix(kBom.size());
    const auto first = page.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (page[first] == '{' || page[first] == '[');
}

}  // namespace

std::optional<TaskResult> parseAnswer(int index, std::string_view page, const ParseContext& ctx) {
    const TaskInfo* task = findTask(index);
    if (!task) return TaskResult{};
    switch (task->task) {
        case Task::Online:
            return OnlineResult{pagedList(page)};
        case Task::PositionDetails:
            return PositionDetailsResult{pagedList(page)};
        case Task::PositionSummary:
            return parsePositionSummary(page);
        case Task::MemberExposure:
            return parseExposure(page);
        case Task::CustomerFunds:
            return parseCustomerFunds(page, ctx);
        case Task::Accounts:
            return parseCustomerAccounts(page);
        case Task::Quote:
            return parseQuote(page);
        case Task::Transfers:
            return parseMoneyInfo(page);
        case Task::MonthlyFunds:
            return parseMonthlyFunds(page);
    }
    return TaskResult{};
}

bool parsesGb18030(int index, std::string_view bytes) {
    const TaskInfo* task = findTask(index);
    return task && task->task == Task::CustomerFunds && markup::hasTableBody(bytes);
}

std::optional<TaskResult> parseGb18030Answer(int index, std::string_view bytes,
                                             const ParseContext& ctx) {
    if (!parsesGb18030(index, bytes))
        throw std::logic_error("task " + std::to_string(index) + " is parsed from its text");
    return parseCustomerFundsGb18030(bytes, ctx);
}

bool holdsTaskData(int index, std::string_view page) {
    const TaskInfo* task = findTask(index);
    if (!task) return false;
    switch (task->task) {
        case Task::Online:
        case Task::PositionDetails:
        case Task::PositionSummary:
        case Task::MemberExposure:
            return startsAsJson(page);
        case Task::CustomerFunds:
        case Task::Accounts:
        case Task::Quote:
        case Task::MonthlyFunds:
            return markup::hasTableBody(page);
        case Task::Transfers:
            return hasTransfersSummary(page);
    }
    return false;
}

}  // namespace vantrell
