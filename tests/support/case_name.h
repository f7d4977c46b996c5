#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vantrell::testing {

// A GoogleTest name from a case's description: "funds: column 0 makes all rows equal" gives
// "FundsColumn0MakesAllRowsEqual". Letters and digits stay, each word starts upper case, and
// "10.5" keeps its point as "10_5". Two cases with one description fail at start.
inline std::string caseName(std::string_view what) {
    std::string name;
    bool wordStart = true;
    for (std::size_t i = 0; i < what.size(); ++i) {
        const auto c = static_cast<unsigned char>(what[i]);
        if (std::isalnum(c)) {
            name += wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
            wordStart = false;
            continue;
        }
        const bool betweenDigits =
            c == '.' && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back())) &&
            i + 1 < what.size() && std::isdigit(static_cast<unsigned char>(what[i + 1]));
        if (betweenDigits) name += '_';
        wordStart = true;
    }
    return name;
}

// Names each instance of a parameterised suite by its case's `what`.
struct NameByWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return caseName(info.param.what);
    }
};

}  // namespace vantrell::testing
