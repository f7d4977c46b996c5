// A member's text as the lists show it: strings as they are, fractions in the general number
// format, a missing or null member empty, and every other value as nlohmann's dump writes it.

#include "core/monitor/processor_text.h"

#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/base/text_ops.h"
#include "support/case_name.h"

namespace vantrell {
namespace {

using nlohmann::json;

// The rule the text follows, written plainly.
std::string expectedText(const json& value) {
    // Null gives empty, strings come out unquoted, only floating values go through formatGeneral,
    // and everything else, including integers, unsigned numbers, booleans, arrays and objects, is
    // dumped.
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    // is_number_float is false for integer and unsigned values, so 3677.0 is formatted here while
    // 3 and 2^63 are dumped.
    if (value.is_number_float()) return formatGeneral(value.get<double>());
    return value.dump();
}

struct ValueCase {
    const char* what;
    json value;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.what; }

class MemberTextOf : public ::testing::TestWithParam<ValueCase> {};

TEST_P(MemberTextOf, FollowsTheRule) {
    // The value sits under the very key memberText is asked for.
    const json obj = {{"holdqty", GetParam().value}};
    EXPECT_EQ(memberText(obj, "holdqty"), expectedText(GetParam().value));
}

// The extremes cover both signed and unsigned storage: 2^63 is past int64 and held unsigned, and
// parsing keeps 18446744073709551615 unsigned and -9223372036854775808 signed.
INSTANTIATE_TEST_SUITE_P(
    Values, MemberTextOf,
    ::testing::Values(
        ValueCase{"zero", json(0)}, ValueCase{"a lot count", json(3)},
        ValueCase{"a negative number", json(-540)}, ValueCase{"a customer number", json(163100032)},
        ValueCase{"the least integer", json(std::numeric_limits<std::int64_t>::min())},
        ValueCase{"the greatest integer", json(std::numeric_limits<std::int64_t>::max())},
        ValueCase{"the greatest unsigned", json(std::numeric_limits<std::uint64_t>::max())},
        ValueCase{"an unsigned past the integers", json(std::uint64_t{1} << 63)},
        ValueCase{"a parsed unsigned", json::parse("18446744073709551615")},
        ValueCase{"a parsed negative", json::parse("-9223372036854775808")},
        ValueCase{"a fraction", json(3677.5)}, ValueCase{"a whole fraction", json(3677.0)},
        ValueCase{"a string", json("3677.00")}, ValueCase{"null", json(nullptr)},
        ValueCase{"true", json(true)}, ValueCase{"false", json(false)},
        ValueCase{"an array", json::array({1, "a"})}, ValueCase{"an object", json{{"k", 2}}}),
    testing::NameByWhat{});

TEST(MemberText, MissingMemberAndNoObjectAreEmpty) {
    // A missing key, an array and a bare number all give empty text, not an exception.
    EXPECT_EQ(memberText(json{{"id", 1}}, "holdqty"), "");
    EXPECT_EQ(memberText(json::array({1}), "holdqty"), "");
    EXPECT_EQ(memberText(json(5), "holdqty"), "");
}

}  // namespace
}  // namespace vantrell
