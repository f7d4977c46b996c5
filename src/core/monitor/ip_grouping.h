#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrell {

// The numeric value of a dotted IPv4 text: the sum of part k × 2^(24 − 8k), k counted from 0
// at the left, so a.b.c.d gives a × 16777216 + b × 65536 + c × 256 + d. Parts are cut at "."
// and at blanks and control characters; empty pieces are no parts (an empty text gives 0).
// No part is limited to 255. Parts after the fourth count as the whole part of that product
// (part / 2^(8k − 24)). Throws std::invalid_argument when a part is not a decimal integer or
// the value does not fit 64 bits.
std::int64_t ipv4Value(std::string_view address);

// Orders the on-line customers by address and splits them into those who share their address
// with another customer and all others.
//
// source: the task-0 "data" array; each element is a JSON object whose string member
//   "traderip" holds the address (a missing or non-string member reads as ""). It is reordered
//   in place: stable, by ipv4Value of the address, descending.
// shared: receives pointers to the elements whose address text is shared with at least one
//   other element, except on exemptIp; others: pointers to all others. Both in ascending address
//   order (the walk from the end of the sorted source); within a pair the later element comes
//   first. The pointers refer into source and stay valid while source is not changed.
// exemptIp: the address of the platform's mobile logins (setting "mobileip"); never shared.
//
// The sort compares numbers, the grouping compares texts exactly. Throws (leaving source and
// both results unchanged) when an address makes ipv4Value fail.
void splitSharedAddresses(nlohmann::json& source, std::vector<const nlohmann::json*>& shared,
                          std::vector<const nlohmann::json*>& others, std::string_view exemptIp);

// The same split for a source that may not be reordered: the order is computed on pointers.
void splitSharedAddresses(const nlohmann::json& source, std::vector<const nlohmann::json*>& shared,
                          std::vector<const nlohmann::json*>& others, std::string_view exemptIp);

}  // namespace vantrell
