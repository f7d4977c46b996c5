/*
 * Draws random display details for simulated customers from small fixed lists: person names,
 * organisations, brokers, banks and phone numbers. Every draw goes through the caller's SimRandom,
 * so the results follow the model's seed and its order of calls.
 */
#include "sim_names.h"

#include <array>
#include <cstdio>

namespace vantrell::sim {
namespace {

template <std::size_t N>
std::string pick(SimRandom& rng, const std::array<const char*, N>& items) {
    // Uniform index over the whole array, since range includes both ends.
    return items[static_cast<std::size_t>(rng.range(0, static_cast<int>(N) - 1))];
}

constexpr std::array<const char*, 24> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄",
                                                   "周", "吴", "徐", "孙", "马", "朱", "胡", "郭",
                                                   "何", "高", "林", "罗", "郑", "梁", "宋", "谢"};
constexpr std::array<const char*, 32> kGiven = {
    "伟",   "芳",   "娜",   "秀英", "敏", "静", "丽", "强",   "磊",   "军",  "洋",
    "勇",   "艳",   "杰",   "娟",   "涛", "明", "超", "秀兰", "霞",   "平",  "刚",
    "桂英", "建华", "志强", "海燕", "文", "斌", "宇", "鑫",   "晓东", "红梅"};
constexpr std::array<const char*, 6> kOrganisations = {"泰安营业部", "济南营业部", "青岛营业部",
                                                       "总部直属",   "淄博营业部", "临沂营业部"};
constexpr std::array<const char*, 6> kBanks = {"工商银行", "农业银行", "建设银行",
                                               "中国银行", "交通银行", "招商银行"};

}  // namespace

// A surname plus one given name, drawn in that order.
std::string randomPersonName(SimRandom& rng) { return pick(rng, kSurnames) + pick(rng, kGiven); }

std::string randomOrganisation(SimRandom& rng) { return pick(rng, kOrganisations); }

std::string randomBroker(SimRandom& rng) { return pick(rng, kSurnames) + "经纪"; }

std::string randomBank(SimRandom& rng) { return pick(rng, kBanks); }

std::string randomPhone(SimRandom& rng) {
    char buf[16];
    // "13", one digit, then eight zero-padded digits make eleven characters, which fits in buf.
    std::snprintf(buf, sizeof buf, "13%d%08d", rng.range(0, 9), rng.range(0, 99999999));
    return buf;
}

}  // namespace vantrell::sim
