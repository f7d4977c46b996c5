#include "core/journal/setting_change.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace vantrell::testing {
namespace {

struct Case {
    const char* what;
    std::string section;
    SettingValues before;
    SettingValues after;
    // setting, old, new of each change, by key.
    std::vector<std::vector<std::string>> changes;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

const Case kCases[] = {
    {"an unchanged section gives none", "config", {{"dzbjingbao", "5"}}, {{"dzbjingbao", "5"}}, {}},
    {"a changed threshold gives its old and new value",
     "config",
     {{"dzbjingbao", "5"}, {"ipyujing", "北京"}},
     {{"dzbjingbao", "8"}, {"ipyujing", "北京"}},
     {{"dzbjingbao", "5", "8"}}},
    {"a key added reads as empty before",
     "escalation",
     {},
     {{"after1", "10"}},
     {{"after1", "", "10"}}},
    {"a key removed reads as empty after",
     "webhook2",
     {{"kinds", "churujin"}},
     {},
     {{"kinds", "churujin", ""}}},
    {"several keys come in key order",
     "webhook1",
     {{"on", "0"}, {"kind", "json"}},
     {{"on", "1"}, {"kind", "wecom"}},
     {{"kind", "json", "wecom"}, {"on", "0", "1"}}},
    {"the sms password is masked",
     "config",
     {{"smspassword", "old-pass"}},
     {{"smspassword", "new-pass"}},
     {{"smspassword", "***", "***"}}},
    {"the sms account key is masked",
     "config",
     {{"smscdkey", "k1"}},
     {{"smscdkey", "k2"}},
     {{"smscdkey", "***", "***"}}},
    {"a webhook address is masked, set from empty",
     "webhook3",
     {},
     {{"url", "https://robot.example/send?key=tok"}},
     {{"url", "", "***"}}},
    {"a webhook secret cleared stays empty after",
     "webhook9",
     {{"secret", "SEC123"}},
     {{"secret", ""}},
     {{"secret", "***", ""}}},
    {"a journal address is no secret",
     "journal",
     {{"url", "a.sqlite"}},
     {{"url", "b.sqlite"}},
     {{"url", "a.sqlite", "b.sqlite"}}},
    {"a password key of another section is no secret",
     "health",
     {{"smspassword", "1"}},
     {{"smspassword", "2"}},
     {{"smspassword", "1", "2"}}},
};

class SettingChanges : public ::testing::TestWithParam<Case> {};

TEST_P(SettingChanges, GivesOneRowPerChangedKey) {
    const Case& c = GetParam();
    const auto rows = settingChanges(c.section, c.before, c.after);
    std::vector<std::vector<std::string>> got;
    for (const auto& r : rows) {
        EXPECT_EQ(r.section, c.section);
        EXPECT_TRUE(r.at.empty() && r.by.empty() && r.station.empty());
        got.push_back({r.setting, r.oldValue, r.newValue});
    }
    EXPECT_EQ(got, c.changes);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingChanges, ::testing::ValuesIn(kCases), NameByWhat{});

}  // namespace
}  // namespace vantrell::testing
