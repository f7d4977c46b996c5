// Stand-in for the collection engine's duplicate-address grouping until it is part of the
// core: the same order and split, so the processor tests see what the program will see.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {
namespace {

std::int64_t ip2Int(std::string_view ip) {
    std::int64_t sum = 0;
    int k = 0;
    std::size_t i = 0;
    while (i < ip.size()) {
        const auto isSep = [](char c) { return c == '.' || (c >= 1 && c <= 32); };
        const std::size_t start = i;
        while (i < ip.size() && !isSep(ip[i])) ++i;
        const std::string_view part = ip.substr(start, i - start);
        if (!part.empty()) {
            std::int64_t v = 0;
            const auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
            if (ec != std::errc() || p != part.data() + part.size())
                throw std::invalid_argument("'" + std::string(part) +
                                            "' is not a valid integer value");
            const int shift = 24 - 8 * k;
            sum += shift >= 0 ? v << shift : v >> -shift;
            ++k;
        }
        if (i < ip.size()) ++i;
    }
    return sum;
}

// A missing or non-string "traderip" gives an empty address, which ip2Int turns into 0.
std::string ipOf(const nlohmann::json& e) {
    const auto it = e.find("traderip");
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Appends pointers into src, so src must outlive dest1 and dest2, and neither vector is cleared
// first. The stable sort orders by numeric value, highest first, keeping src order among ties, but
// grouping compares the address strings.
void sortarr(const nlohmann::json& src, std::vector<const nlohmann::json*>& dest1,
             std::vector<const nlohmann::json*>& dest2, std::string_view exemptIp) {
    struct Item {
        const nlohmann::json* e;
        std::string ip;
        std::int64_t value;
    };
    std::vector<Item> items;
    for (const auto& e : src) items.push_back({&e, ipOf(e), 0});
    for (auto& it : items) it.value = ip2Int(it.ip);
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.value > b.value; });
    const auto n = static_cast<std::ptrdiff_t>(items.size());
    // Walks from the lowest value upward. A match with the previous item pushes both and skips it;
    // a match with the next item only pushes this one. For a run of three at indices 0–2, i = 2
    // pushes 2 and 1, then i = 0 matches index 1, so all three go to dest1. The exempt address
    // always goes to dest2.
    for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
        const auto& ip = items[i].ip;
        if (i > 0 && ip != exemptIp && ip == items[i - 1].ip) {
            dest1.push_back(items[i].e);
            dest1.push_back(items[i - 1].e);
            --i;
        } else if (ip != exemptIp && i < n - 1 && ip == items[i + 1].ip) {
            dest1.push_back(items[i].e);
        } else {
            dest2.push_back(items[i].e);
        }
    }
}

}  // namespace vantrell
