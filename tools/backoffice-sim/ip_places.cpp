/*
 * Maps an IP address text to a fixed place string and makes random addresses for the simulator.
 * Two prefixes map to one fixed place; the 10., 192.168. and 127. prefixes get their own labels.
 * Every other address gets one of twelve places chosen by stableHash, so the same address always
 * gets the same place.
 */
#include "ip_places.h"

#include <array>

namespace vantrell::sim {
namespace {

constexpr std::array<const char*, 12> kPlaces = {
    "山东省济南市 联通", "山东省青岛市 电信",   "北京市 联通",       "上海市 电信",
    "广东省深圳市 电信", "江苏省南京市 移动",   "浙江省杭州市 电信", "山东省济宁市 移动",
    "山东省淄博市 联通", "河北省石家庄市 联通", "山东省临沂市 电信", "天津市 联通"};
constexpr std::array<int, 12> kFirstOctets = {58,  61,  113, 115, 117, 119,
                                              121, 171, 182, 202, 218, 222};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string ipLocation(const std::string& ip) {
    if (startsWith(ip, "60.216.") || startsWith(ip, "124.133.")) return "山东省泰安市 联通";
    if (startsWith(ip, "10.") || startsWith(ip, "192.168.")) return "局域网 对方和您在同一内部网";
    if (startsWith(ip, "127.")) return "本机地址";
    return kPlaces[stableHash(ip) % kPlaces.size()];
}

std::string randomPublicIp(SimRandom& rng) {
    // kFirstOctets leaves out 10, 60, 124, 127 and 192, so these addresses never fall into the
    // special prefixes of ipLocation.
    const int first = kFirstOctets[static_cast<std::size_t>(rng.range(0, kFirstOctets.size() - 1))];
    return std::to_string(first) + "." + std::to_string(rng.range(1, 254)) + "." +
           std::to_string(rng.range(0, 254)) + "." + std::to_string(rng.range(1, 254));
}

std::string randomTaianIp(SimRandom& rng) {
    // chance(0.5) picks one of the two prefixes, so ipLocation always maps the result to its fixed
    // place.
    return std::string(rng.chance(0.5) ? "60.216." : "124.133.") +
           std::to_string(rng.range(0, 254)) + "." + std::to_string(rng.range(1, 254));
}

}  // namespace vantrell::sim
