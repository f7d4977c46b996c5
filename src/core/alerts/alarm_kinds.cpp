/*
 * Maps alarm kind codes to the names a desk reads, from one fixed table whose order is the order
 * alarmKindNames hands out.
 */
#include "core/alerts/alarm_kinds.h"

#include <iterator>

#include "core/alerts/alarm_event.h"

namespace vantrell {
namespace {

// The names follow the alarm switches and thresholds of "设置".
constexpr AlarmKindName kNames[] = {
    {"gaodian", "高低点"},           {"didian", "高低点"},          {"ipyichang", "IP预警"},
    {"loginnew", "新客户登陆"},      {"dazijin", "大资金"},         {"meidianjiazhi", "每点价值"},
    {"chicang", "持仓明细"},         {"kehuzijin", "客户持仓盈亏"}, {"churujin", "出入金"},
    {kInterruptionKind, "监控中断"},
};

}  // namespace

std::span<const AlarmKindName> alarmKindNames() { return kNames; }

std::string alarmKindName(const std::string& kind) {
    // A linear scan that compares by content, since each table code is a C string checked against
    // the std::string argument.
    for (const auto& k : kNames)
        if (kind == k.kind) return k.name;
    return kind;
}

}  // namespace vantrell
