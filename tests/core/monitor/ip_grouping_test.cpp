/*
 * Tests ipv4Value, which turns address text into a weighted integer, and splitSharedAddresses,
 * which sorts customer records by that value and splits them into those sharing an address text
 * with a neighbour and the rest. Inputs are JSON arrays built by customers(), and results are read
 * back as strings of trader ids. The mutable overload sorts its source in place and returns
 * pointers into it. The const overload must give the same split while leaving its source as it
 * was, and a bad address must throw before anything changes.
 */
#include "core/monitor/ip_grouping.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

TEST(Ipv4Value, Table) {
    struct Case {
        const char* ip;
        std::int64_t value;
    };
    const Case cases[] = {
        {"1.2.3.4", 16909060},
        {"255.255.255.255", 4294967295LL},
        {"", 0},
        {"10.0.0.172", 167772332},
        {"1.2.3.04", 16909060},          // leading zero, same number
        {" 1.2\t3 4\r\n", 16909060},     // blanks and control characters separate too
        {"1..2", 16777216 + 2 * 65536},  // an empty piece is no part
        {"1.2", 16777216 + 2 * 65536},
        {"7", 7 * 16777216},
        {"1.256.0.0", 16777216 + 256 * 65536},  // no part limited to 255
        {"1.2.3.4.512", 16909060 + 2},          // a fifth part counts 1/256
        {"-1.0.0.0", -16777216},
    };
    for (const auto& c : cases) EXPECT_EQ(ipv4Value(c.ip), c.value) << '"' << c.ip << '"';
}

// '9223372036854775807' fits a 64-bit integer, but as a first part weighted by 2^24 it cannot, so
// it throws too; a leading '+' throws while the table above accepts a leading '-'.
TEST(Ipv4Value, NonIntegerPartsThrow) {
    for (const char* ip : {"1.2.3.x", "a.b.c.d", "1.2.3.4a", "0x10.1.1.1", "1.+.3.4",
                           "99999999999999999999.1", "9223372036854775807.0"})
        EXPECT_THROW(ipv4Value(ip), std::invalid_argument) << ip;
}

// Trader ids are the positions as strings, so ids() reads them back unambiguously only for fewer
// than ten customers.
nlohmann::json customers(const std::vector<std::string>& ips) {
    auto a = nlohmann::json::array();
    for (std::size_t i = 0; i < ips.size(); ++i)
        a.push_back({{"traderid", std::to_string(i)}, {"traderip", ips[i]}});
    return a;
}

std::string ids(const std::vector<const nlohmann::json*>& v) {
    std::string s;
    for (const auto* e : v) s += (*e)["traderid"].get<std::string>();
    return s;
}

std::string ids(const nlohmann::json& a) {
    std::string s;
    for (const auto& e : a) s += e["traderid"].get<std::string>();
    return s;
}

// The address never put in the shared list, even when several customers use it.
constexpr const char* kExempt = "10.0.0.172";

TEST(SplitSharedAddresses, Table) {
    struct Case {
        const char* name;
        std::vector<std::string> ips;  // trader ids are the positions 0, 1, 2...
        const char* sorted;            // ids of source after the call
        const char* shared;
        const char* others;
    };
    const Case cases[] = {
        {"A, B, A with A above B", {"9.9.9.9", "1.1.1.1", "9.9.9.9"}, "021", "20", "1"},
        {"three on one address", {"5.5.5.5", "5.5.5.5", "5.5.5.5"}, "012", "210", ""},
        {"two on the exempt address", {kExempt, kExempt}, "01", "", "10"},
        {"exempt pair beside a shared pair",
         {kExempt, "1.1.1.1", kExempt, "1.1.1.1"},
         "0213",
         "31",
         "20"},
        {"one customer", {"1.2.3.4"}, "0", "", "0"},
        {"empty source", {}, "", "", ""},
        {"all different, ascending in the results",
         {"2.0.0.0", "3.0.0.0", "1.0.0.0"},
         "102",
         "",
         "201"},
        {"same number, different text: side by side, not grouped",
         {"1.2.3.4", "9.9.9.9", "1.2.3.04"},
         "102",
         "",
         "201"},
        {"two pairs and a single",
         {"3.3.3.3", "1.1.1.1", "2.2.2.2", "3.3.3.3", "1.1.1.1"},
         "03214",
         "4130",
         "2"},
        {"four on one address", {"6.6.6.6", "6.6.6.6", "6.6.6.6", "6.6.6.6"}, "0123", "3210", ""},
    };
    for (const auto& c : cases) {
        auto source = customers(c.ips);
        std::vector<const nlohmann::json*> shared, others;
        splitSharedAddresses(source, shared, others, kExempt);
        EXPECT_EQ(ids(source), c.sorted) << c.name;
        EXPECT_EQ(ids(shared), c.shared) << c.name;
        EXPECT_EQ(ids(others), c.others) << c.name;
        // Shared holds pointers to the sorted source's own elements, not to copies.
        for (const auto* p : shared)
            EXPECT_TRUE(p >= &source[0] && p <= &source[source.size() - 1]) << c.name;

        // The read-only form splits the same way without touching its source.
        const auto original = customers(c.ips);
        std::vector<const nlohmann::json*> r1, r2;
        splitSharedAddresses(original, r1, r2, kExempt);
        EXPECT_EQ(ids(original), ids(customers(c.ips))) << c.name;
        EXPECT_EQ(ids(r1), c.shared) << c.name;
        EXPECT_EQ(ids(r2), c.others) << c.name;
    }
}

TEST(SplitSharedAddresses, SortOrderMatchesTheExchangeSortOnLargeInputs) {
    std::vector<std::string> ips;
    // i*7%13 and i%3 repeat together every 39 values, so 39 distinct addresses appear five or six
    // times each, giving many ties.
    for (int i = 0; i < 200; ++i)
        ips.push_back(std::to_string(i * 7 % 13) + ".0.0." + std::to_string(i % 3));
    auto source = customers(ips);
    // The exchange sort compares both addresses at every step; stable, descending.
    auto expected = customers(ips);
    const auto n = expected.size();
    // Swapping only on strictly greater keeps equal addresses in their original order.
    for (std::size_t pass = 0; pass + 1 < n; ++pass)
        for (std::size_t i = 0; i + 1 < n - pass; ++i)
            if (ipv4Value(expected[i + 1]["traderip"].get<std::string>()) >
                ipv4Value(expected[i]["traderip"].get<std::string>()))
                std::swap(expected[i], expected[i + 1]);
    std::vector<const nlohmann::json*> shared, others;
    splitSharedAddresses(source, shared, others, kExempt);
    EXPECT_EQ(source, expected);
    EXPECT_EQ(shared.size() + others.size(), n);
}

TEST(SplitSharedAddresses, BadAddressThrowsAndChangesNothing) {
    auto source = customers({"2.2.2.2", "1.1.1.1", "1.1.1.x"});
    const auto before = source;
    std::vector<const nlohmann::json*> shared, others;
    // The bad address comes after two good ones; the source must still be unsorted and both lists
    // empty.
    EXPECT_THROW(splitSharedAddresses(source, shared, others, kExempt), std::invalid_argument);
    EXPECT_EQ(source, before);
    EXPECT_TRUE(shared.empty());
    EXPECT_TRUE(others.empty());
}

}  // namespace
}  // namespace vantrell
