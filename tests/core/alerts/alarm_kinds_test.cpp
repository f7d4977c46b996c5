#include "core/alerts/alarm_kinds.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace vantrell::testing {
namespace {

// A desk reads the Chinese name; the code stays in the journal and the CSV.
TEST(AlarmKindName, IsTheNameADeskReads) {
    const struct {
        const char* kind;
        const char* name;
    } cases[] = {
        {"gaodian", "高低点"},
        {"didian", "高低点"},
        {"loginnew", "新客户登陆"},
        {"meidianjiazhi", "每点价值"},
        {"dazijin", "大资金"},
        {"churujin", "出入金"},
        {"zhongduan", "监控中断"},
        {"ipyichang", "IP预警"},
        {"chicang", "持仓明细"},
        {"kehuzijin", "客户持仓盈亏"},
        {"a-kind-of-tomorrow", "a-kind-of-tomorrow"},
    };
    for (const auto& c : cases) EXPECT_EQ(alarmKindName(c.kind), c.name) << c.kind;
}

// Each kind once, each with a name of its own; kinds sharing a name are next to each other.
TEST(AlarmKindName, TheTableListsEachKindOnceAndGroupsSharedNames) {
    std::set<std::string> kinds, names;
    std::string last;
    for (const auto& k : alarmKindNames()) {
        EXPECT_TRUE(kinds.insert(k.kind).second) << k.kind;
        EXPECT_NE(std::string(k.name), k.kind);
        if (k.name != last) {
            EXPECT_TRUE(names.insert(k.name).second) << k.name;
            last = k.name;
        }
    }
    EXPECT_EQ(kinds.size(), 10u);
}

}  // namespace
}  // namespace vantrell::testing
