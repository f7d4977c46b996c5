/*
 * Orders a JSON array of records by the numeric value of each one's "traderip" text, highest
 * first, and splits them into records whose address text another record shares and the rest.
 * ipv4Value gives the number, sortedByAddress the order, and split pairs equal neighbours. The
 * non-const overload first reorders source itself so the pointers match it.
 */
#include "core/monitor/ip_grouping.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

namespace vantrell {
namespace {

// Any control byte or space also separates parts, and runs of separators are skipped.
bool isSeparator(char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == '.' || (u >= 1 && u <= 32);
}

// One leading '+' is dropped and from_chars reads a '-', so negative parts pass; anything else
// throws.
std::int64_t readPart(std::string_view part) {
    std::string_view digits = part;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || ec != std::errc() || ptr != end || digits.front() == '+')
        throw std::invalid_argument("'" + std::string(part) + "' is not a valid integer value");
    return value;
}

// Records without a string traderip read as address 0, below every positive address.
std::string_view traderip(const nlohmann::json& element) {
    if (!element.is_object()) return {};
    const auto it = element.find("traderip");
    if (it == element.end() || !it->is_string()) return {};
    return it->get_ref<const std::string&>();
}

// Sorted pointers into source: stable, descending by the precomputed numeric address, which is
// the order of the exchange sort that compares both addresses at every step.
std::vector<const nlohmann::json*> sortedByAddress(const nlohmann::json& source) {
    std::vector<std::pair<std::int64_t, const nlohmann::json*>> keyed;
    if (source.is_array()) {
        keyed.reserve(source.size());
        for (const auto& element : source)
            keyed.emplace_back(ipv4Value(traderip(element)), &element);
    }
    // Equal values keep their source order; a non-array source yields no pointers.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const nlohmann::json*> sorted;
    sorted.reserve(keyed.size());
    for (const auto& k : keyed) sorted.push_back(k.second);
    return sorted;
}

void split(const std::vector<const nlohmann::json*>& sorted,
           std::vector<const nlohmann::json*>& shared, std::vector<const nlohmann::json*>& others,
           std::string_view exemptIp) {
    const auto n = static_cast<std::ptrdiff_t>(sorted.size());
    // Walking from the lowest address appends both lists lowest first, without clearing them: [C,
    // B, B, A] puts A in others, both B in shared, and C in others.
    for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
        const auto ip = traderip(*sorted[i]);
        // Exempt records go to others even when repeated.
        const bool exempt = ip == exemptIp;
        if (i > 0 && !exempt && ip == traderip(*sorted[i - 1])) {
            shared.push_back(sorted[i]);
            shared.push_back(sorted[i - 1]);
            --i;  // the walk goes on at i - 2
        } else if (!exempt && i < n - 1 && ip == traderip(*sorted[i + 1])) {
            shared.push_back(sorted[i]);
        } else {
            others.push_back(sorted[i]);
        }
    }
}

}  // namespace

std::int64_t ipv4Value(std::string_view address) {
    std::int64_t sum = 0;
    int k = 0;
    std::size_t i = 0;
    while (i < address.size()) {
        if (isSeparator(address[i])) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < address.size() && !isSeparator(address[e])) ++e;
        // Non-numeric text such as a host name throws and aborts the whole split.
        const std::int64_t part = readPart(address.substr(i, e - i));
        i = e;
        const int shift = 24 - 8 * k++;
        std::int64_t term = 0;
        if (shift >= 0) {
            if (__builtin_mul_overflow(part, std::int64_t{1} << shift, &term))
                throw std::invalid_argument("IP address out of range: " + std::string(address));
        } else if (-shift < 63) {
            term = part / (std::int64_t{1} << -shift);
        }
        if (__builtin_add_overflow(sum, term, &sum))
            throw std::invalid_argument("IP address out of range: " + std::string(address));
    }
    return sum;
}

void splitSharedAddresses(const nlohmann::json& source, std::vector<const nlohmann::json*>& shared,
                          std::vector<const nlohmann::json*>& others, std::string_view exemptIp) {
    split(sortedByAddress(source), shared, others, exemptIp);
}

void splitSharedAddresses(nlohmann::json& source, std::vector<const nlohmann::json*>& shared,
                          std::vector<const nlohmann::json*>& others, std::string_view exemptIp) {
    const auto sorted = sortedByAddress(source);
    // A non-array or empty source returns here, unchanged.
    if (sorted.empty()) return;
    // Rebuild the array in the sorted order (moves, no copies of the elements' contents), then
    // split on pointers into the reordered array.
    nlohmann::json reordered = nlohmann::json::array();
    reordered.get_ref<nlohmann::json::array_t&>().reserve(sorted.size());
    for (const auto* element : sorted)
        reordered.push_back(std::move(const_cast<nlohmann::json&>(*element)));
    source = std::move(reordered);
    std::vector<const nlohmann::json*> inPlace;
    inPlace.reserve(source.size());
    for (const auto& element : source) inPlace.push_back(&element);
    split(inPlace, shared, others, exemptIp);
}

}  // namespace vantrell
