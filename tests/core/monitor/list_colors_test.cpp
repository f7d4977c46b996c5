/*
 * Tests cellStyle, which picks a cell's background and foreground from the list's name, the row's
 * sub-items, the column and the settings. It also tests colorInputs, which names the sub-items
 * those colours may depend on. ColorRules runs one table case per instance with fixed settings,
 * and a second test changes settings between calls to show they apply on the next call. The last
 * test changes every other sub-item to each value the rules look for and expects no column's style
 * to move.
 */
#include "core/monitor/list_colors.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/processor_rig.h"

namespace vantrell {
namespace {

using testing::TempSettings;

// One case: a list name, the row's sub-items, the column asked for and the expected style, whose
// first member is the background and second the foreground; ipSwitch sets the IP warning alarm.
struct ColorCase {
    const char* what;
    const char* list;
    std::vector<std::string> subItems;
    int column;
    CellStyle expected;
    bool ipSwitch = true;
};

std::ostream& operator<<(std::ostream& os, const ColorCase& c) { return os << c.what; }

class ColorRules : public ::testing::TestWithParam<ColorCase> {
  protected:
    TempSettings tmp;
    SettingsStore& settings = tmp.store();
};

TEST_P(ColorRules, CellStyle) {
    const auto& c = GetParam();
    // The three settings every case below relies on: the limit the lots are held to, the place
    // text watched for and the address exempt from it.
    settings.set("chicangyujing", "10");
    settings.set("ipyujing", "泰安");
    settings.set("mobileip", "10.0.0.172");
    settings.setAlarmOn(AlarmSwitch::IpWarning, c.ipSwitch);
    const CellStyle got = cellStyle(c.list, ListRow{"1", c.subItems}, c.column, settings);
    EXPECT_EQ(got, c.expected) << c.what;
}

// These rows differ only in sub-item 2 (11, 10, 10.5 or 3) and sub-item 3 (多 or 空).
const std::vector<std::string> kLong11{"张三", "50", "11", "多", "3900", "0", "0", "-20", "一部"};
const std::vector<std::string> kLong10{"张三", "50", "10", "多", "3900", "0", "0", "-20", "一部"};
const std::vector<std::string> kLongDec{"张三", "50", "10.5", "多",  "3900",
                                        "0",    "0",  "-20",  "一部"};
const std::vector<std::string> kShort11{"张三", "50", "11", "空", "3900", "0", "0", "-20", "一部"};
const std::vector<std::string> kShort3{"张三", "50", "3", "空", "3900", "0", "0", "-20", "一部"};
constexpr const char* kMingxi = "ListView_chicangmingxi";
constexpr const char* kOnline = "ListView_zaixianjiankong";
constexpr auto none = std::nullopt;

// With the limit at 10, a long row of 11 lots is amber while exactly 10 stays pink, so only a
// count above the limit turns amber; 10.5 also stays pink. On the online list the exempt address
// draws black even with the watched place and 'red' in the row. A 'red' in sub-item 4 draws red
// even with the IP switch off, while the watched place alone needs the switch.
INSTANTIATE_TEST_SUITE_P(
    Lists, ColorRules,
    ::testing::Values(
        ColorCase{"summary buy side", "ListView_chicanghuizong", {}, 2, {colors::lightRed, none}},
        ColorCase{
            "summary sell side", "ListView_chicanghuizong", {}, 6, {colors::lightGreen, none}},
        ColorCase{"summary size column", "ListView_chicanghuizong", {}, 0, {colors::amber, none}},
        ColorCase{"summary net column", "ListView_chicanghuizong", {}, 8, {colors::amber, none}},
        ColorCase{"long above limit amber", kMingxi, kLong11, 1, {colors::amber, none}},
        ColorCase{"long at limit pink", kMingxi, kLong10, 0, {colors::pink, none}},
        ColorCase{"long 10.5 lots pink", kMingxi, kLongDec, 2, {colors::pink, none}},
        ColorCase{"short above limit green", kMingxi, kShort11, 3, {colors::green, none}},
        ColorCase{"short small pale green", kMingxi, kShort3, 9, {colors::paleGreen, none}},
        ColorCase{"floating P&L white on red, long row",
                  kMingxi,
                  kLong11,
                  8,
                  {colors::red, colors::white}},
        ColorCase{"floating P&L white on red, short row",
                  kMingxi,
                  kShort3,
                  8,
                  {colors::red, colors::white}},
        ColorCase{"exempt address black even at the watched place",
                  kOnline,
                  {"张三", "10.0.0.172", "山东泰安", "C1", "red"},
                  1,
                  {none, colors::black}},
        ColorCase{"watched place red",
                  kOnline,
                  {"张三", "1.2.3.4", "山东泰安", "C1", ""},
                  2,
                  {none, colors::red}},
        ColorCase{"watched place with ip off: normal",
                  kOnline,
                  {"张三", "1.2.3.4", "山东泰安", "C1", ""},
                  2,
                  {},
                  false},
        ColorCase{"duplicate address red with ip off",
                  kOnline,
                  {"张三", "1.2.3.4", "北京", "C1", "red"},
                  1,
                  {none, colors::red},
                  false},
        ColorCase{"plain online row", kOnline, {"张三", "1.2.3.4", "北京", "C1", ""}, 1, {}},
        ColorCase{"funds current P&L white on red",
                  "ListView_kehuzijinchaxun",
                  {},
                  4,
                  {colors::red, colors::white}},
        ColorCase{
            "funds other cell white", "ListView_kehuzijinchaxun", {}, 0, {colors::white, none}},
        ColorCase{"withdrawal pale green",
                  "ListView_kehuchurujin",
                  {"10:00", "张三", "出金", "500", "成功", "K"},
                  3,
                  {colors::paleGreen, none}},
        ColorCase{"deposit pink",
                  "ListView_kehuchurujin",
                  {"10:00", "张三", "入金", "500", "成功", "K"},
                  3,
                  {colors::pink, none}},
        ColorCase{"accounts undrawn", "ListView_kehuweihu", {"a", "b", "c", "d", "e"}, 1, {}}),
    testing::NameByWhat{});

// Settings are read on each call: raising the limit to 11 turns the 11-lot row from amber to pink,
// and a limit that is no number draws no colour at all.
TEST(ColorRulesFollowSettings, LotLimitAndWatchedPlaceApplyAtOnce) {
    TempSettings tmp;
    SettingsStore& settings = tmp.store();
    const ListRow row{"1", kLong11};
    settings.set("chicangyujing", "10");
    EXPECT_EQ(cellStyle(kMingxi, row, 1, settings).background, colors::amber);
    settings.set("chicangyujing", "11");
    EXPECT_EQ(cellStyle(kMingxi, row, 1, settings).background, colors::pink);
    // A limit being retyped draws the rows plainly.
    settings.set("chicangyujing", "1a");
    EXPECT_EQ(cellStyle(kMingxi, row, 1, settings), CellStyle{});

    const ListRow online{"1", {"张三", "1.2.3.4", "山东泰安", "C1", ""}};
    // An empty watched text marks no place; '泰' marks '山东泰安' because it is contained in it.
    settings.set("ipyujing", "");
    EXPECT_EQ(cellStyle(kOnline, online, 1, settings), CellStyle{});
    settings.set("ipyujing", "泰");
    EXPECT_EQ(cellStyle(kOnline, online, 1, settings).foreground, colors::red);
}

// The window repaints only the changed cells of a row unless a colour input changed: no other
// sub-item may change a cell's colours. Each sub-item of each list is set, in turn, to the
// values that the rules look for.
TEST(ColorInputs, NoOtherSubItemChangesAColor) {
    TempSettings tmp;
    SettingsStore& settings = tmp.store();
    settings.set("chicangyujing", "10");
    settings.set("ipyujing", "泰安");
    settings.set("mobileip", "10.0.0.172");
    const char* lists[] = {"ListView_chicanghuizong",
                           kMingxi,
                           kOnline,
                           "ListView_kehuzijinchaxun",
                           "ListView_kehuchurujin",
                           "ListView_kehuweihu"};
    const std::vector<std::string> values = {"",    "多",   "空",         "11",
                                             "red", "出金", "10.0.0.172", "山东泰安"};
    for (const char* list : lists) {
        // colorInputs gives the sub-item indices a list's colours may read; only the other indices
        // are varied.
        const auto& inputs = colorInputs(list);
        for (std::size_t i = 0; i < 13; ++i) {
            if (std::find(inputs.begin(), inputs.end(), i) != inputs.end()) continue;
            for (const auto& base : {kLong11, kShort3}) {
                ListRow row{"1", base};
                // Padding to 13 sub-items lets every index 0..12 be changed; sub-items 1 and 4
                // then carry the exempt address and 'red' so the online rules are active in the
                // base row.
                row.subItems.resize(13);
                row.subItems[1] = "10.0.0.172";
                row.subItems[4] = "red";
                for (const auto& value : values) {
                    ListRow changed = row;
                    changed.subItems[i] = value;
                    // Every column 0..13 must keep the same style, whichever column the changed
                    // sub-item would feed.
                    for (int column = 0; column < 14; ++column)
                        EXPECT_EQ(cellStyle(list, row, column, settings),
                                  cellStyle(list, changed, column, settings))
                            << list << " sub-item " << i << " = " << value << ", column " << column;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantrell
