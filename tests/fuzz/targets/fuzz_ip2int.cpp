/*
 * Feeds the input to ipv4Value, then cuts it at commas into at most 64 online records, each
 * holding a traderip field. splitSharedAddresses must either put as many pointers into its two
 * lists together as the source holds, or throw with both lists left empty.
 */
#include <stdexcept>
#include <string_view>

#include "core/monitor/ip_grouping.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runIp2Int(const std::uint8_t* data, std::size_t size) {
    const std::string_view ip(reinterpret_cast<const char*>(data), size);
    try {
        (void)ipv4Value(ip);
    } catch (const std::invalid_argument&) {
    }
    // The grouping of an online list whose addresses are cut from the input.
    nlohmann::json source = nlohmann::json::array();
    std::string_view rest = ip;
    // The cap keeps a long input from building a huge list; "a,,b" gives three records, the middle
    // one empty.
    while (!rest.empty() && source.size() < 64) {
        const auto p = rest.find(',');
        source.push_back({{"traderip", std::string(rest.substr(0, p))}});
        rest = p == std::string_view::npos ? std::string_view{} : rest.substr(p + 1);
    }
    std::vector<const nlohmann::json*> shared, others;
    try {
        splitSharedAddresses(source, shared, others, "10.0.0.172");
        FUZZ_CHECK(shared.size() + others.size() == source.size());
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(shared.empty() && others.empty());
    }
    return 0;
}

}  // namespace vantrell::fuzz
