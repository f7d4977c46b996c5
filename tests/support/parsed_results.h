#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/collect/answer_parser.h"

namespace vantrell::testing {

// The parse's result as its task's type; throws when the parse delivered nothing or another
// type.
template <class Result>
Result resultOf(int index, std::string_view page, const ParseContext& ctx = {}) {
    std::optional<TaskResult> a = parseAnswer(index, page, ctx);
    if (!a) throw std::runtime_error("the parse delivered nothing");
    return std::get<Result>(std::move(*a));
}

// The array of a JSON task's result (tasks 0, 1 and 6).
inline nlohmann::json arrayOf(int index, std::string_view page) {
    std::optional<TaskResult> a = parseAnswer(index, page, {});
    if (!a) throw std::runtime_error("the parse delivered nothing");
    if (auto* online = std::get_if<OnlineResult>(&*a)) return std::move(online->customers);
    if (auto* summary = std::get_if<PositionSummaryResult>(&*a))
        return std::move(summary->positions);
    return std::move(std::get<PositionDetailsResult>(*a).positions);
}

}  // namespace vantrell::testing
