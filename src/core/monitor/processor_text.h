#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/monitor/cell_text.h"  // toInteger: the integer reading of the settings

namespace vantrell {

// A member of an answer's JSON object as text: a string as it is, a number in its decimal
// form, a missing member or null as the empty text.
std::string memberText(const nlohmann::json& obj, std::string_view key);
// A member read as an integer the way the JSON reader converts it: a whole number as it is, a
// number with decimals cut toward zero, a text holding a number likewise, anything else 0.
long long memberInteger(const nlohmann::json& obj, std::string_view key);
// The contract size in kilograms: the commodity text without any "现货白银" and "kg".
std::string contractSize(std::string_view commodity);
// Each "%s" of fmt replaced by the next value, in order.
std::string fillTemplate(std::string_view fmt, std::initializer_list<std::string_view> values);
// Case-sensitive search for the watched place in a location; an empty place is found nowhere.
bool containsPlace(std::string_view location, std::string_view place);

}  // namespace vantrell
