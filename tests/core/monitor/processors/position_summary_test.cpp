/*
 * Checks processPositionSummary, which turns per-commodity JSON entries into rows of the kSummary
 * list and derives the point-value and zero-level labels from them. entry fixes every member
 * except the size and net lots, and answer wraps a list of (size, net) pairs. SummaryTest seeds
 * the price 3790 and the total profit -30000 that the labels are computed from. The point value is
 * the sum of size times net lots, shown as its magnitude in red, or in green when the sum is
 * negative. The zero level is the price plus the total profit divided by that sum. A new value
 * above the alarm level logs, texts and plays a sound.
 */
#include "core/monitor/processors/position_summary.h"

#include <ostream>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

using Lines = std::vector<std::string>;
constexpr std::string_view kSummary = "ListView_chicanghuizong";

// One commodity entry; size in kg and the net lots, the other members fixed.
nlohmann::json entry(int size, const std::string& net) {
    return {{"id", "现货白银" + std::to_string(size) + "kg"},
            {"envenpricebuy", "3,895.50"},
            {"buyqty", "12"},
            {"buyloss", "-1,234.99"},
            {"envenpricesell", "3901.2"},
            {"sellqty", "4"},
            {"sellloss", "88.5"},
            {"netqty", net},
            {"netloss", "-0.5"}};
}

PositionSummaryResult answer(const std::vector<std::pair<int, std::string>>& nets) {
    auto arr = nlohmann::json::array();
    for (const auto& [size, net] : nets) arr.push_back(entry(size, net));
    return {arr};
}

class SummaryTest : public ::testing::Test {
  protected:
    SummaryTest() {
        rig.model.setText(Figure::Price, "3790");
        rig.model.setText(Figure::TotalProfit, "-30000");
    }
    const LabelState& value() const { return rig.model.label(Figure::PointValue); }
    ProcessorRig rig;
};

TEST_F(SummaryTest, RowsShowSizeAndWholeNumbers) {
    processPositionSummary(rig.env, answer({{50, "3"}}));
    ASSERT_EQ(rig.rows(kSummary).size(), 1u);
    // The caption is the size. Prices and amounts lose their commas and are cut toward zero, so
    // -1,234.99 gives -1234, 88.5 gives 88 and -0.5 gives -0.
    EXPECT_EQ(rig.rows(kSummary)[0],
              (ListRow{"50", {"3895", "12", "-1234", "3901", "4", "88", "3", "-0"}}));
}

TEST_F(SummaryTest, RowsFollowTheAnswerBySize) {
    processPositionSummary(rig.env, answer({{50, "3"}, {15, "-10"}}));
    // The 15 kg row stays in place and takes the new net -2. The 50 kg row goes, and the new 1 kg
    // row is appended after the 15 kg row.
    processPositionSummary(rig.env, answer({{1, "100"}, {15, "-2"}}));
    Lines got;
    for (const auto& r : rig.rows(kSummary)) got.push_back(r.caption + ":" + r.subItems[6]);
    EXPECT_EQ(got, (Lines{"15:-2", "1:100"}));
}

// One summary answer, with the label text, colour and zero level it must produce.
struct ValueCase {
    const char* what;
    std::vector<std::pair<int, std::string>> nets;
    const char* shown;
    Rgb color;
    const char* zeroPoint;
};

// ctest lists parameterised cases by this text.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.what; }

class PointValue : public SummaryTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(PointValue, ShowsMagnitudeColourAndZeroPoint) {
    const auto& c = GetParam();
    // A value level of 100000 keeps every case below it, so no case raises events.
    rig.settings.set("meidianjiazhiyujing", "100000");
    processPositionSummary(rig.env, answer(c.nets));
    EXPECT_EQ(value().text, c.shown);
    EXPECT_EQ(value().color, c.color);
    EXPECT_EQ(value().fontSize, 8);
    EXPECT_EQ(rig.model.text(Figure::ZeroLevel), c.zeroPoint);
    EXPECT_TRUE(rig.takeEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointValue,
    ::testing::Values(
        ValueCase{"NetsOfThreeContracts",
                  {{50, "3"}, {15, "-10"}, {1, "100"}},
                  "100",
                  colors::red,
                  "3490"},
        ValueCase{"ShortIsGreen", {{50, "-4"}}, "200", colors::green, "3940"},
        ValueCase{
            "ZeroPointRoundedHalfAwayFromZero", {{1, "1490"}}, "1490", colors::red, "3769.87"},
        ValueCase{"NoNetPositionHasNoZeroPoint", {{50, "0"}}, "0", colors::red, "--"}),
    testing::NameByWhat());

TEST_F(SummaryTest, SignChangeWithTheSameMagnitudeIsNotSeen) {
    processPositionSummary(rig.env, answer({{50, "4"}}));
    const std::string zero = rig.model.text(Figure::ZeroLevel);
    // Going from 200 to -200 keeps the magnitude, so the label keeps its red colour and the zero
    // level keeps its old value, while the row still shows -4.
    processPositionSummary(rig.env, answer({{50, "-4"}}));
    EXPECT_EQ(value().text, "200");
    EXPECT_EQ(value().color, colors::red);
    EXPECT_EQ(rig.model.text(Figure::ZeroLevel), zero);
    EXPECT_EQ(rig.rows(kSummary)[0].subItems[6], "-4");
}

TEST_F(SummaryTest, AlarmsOnEveryChangeAboveTheLevelOnly) {
    rig.model.setText(Figure::TodayPerformance, "5200");
    // The first 1200 alarms and the repeated 1200 does not. 1300 alarms again. 1000 and 900 change
    // the label but raise nothing.
    for (const char* v : {"1200", "1200", "1300", "1000", "900"})
        processPositionSummary(rig.env, answer({{1, v}}));
    // Each text quotes the new value, the total profit, today's performance and the price.
    const std::string t1 = "每点价值变化为:1200元,盈亏:-30000元,今业绩:5200,点位:3790点";
    const std::string t3 = "每点价值变化为:1300元,盈亏:-30000元,今业绩:5200,点位:3790点";
    EXPECT_EQ(rig.takeEvents(),
              (Lines{"log:" + t1, "sms:" + t1, "sound:sound\\meidianjiazhi.wav", "log:" + t3,
                     "sms:" + t3, "sound:sound\\meidianjiazhi.wav"}));
    EXPECT_EQ(value().text, "900");
}

TEST_F(SummaryTest, SwitchesDecideTheAlarmAndItsSms) {
    rig.settings.setSmsOn(SmsSwitch::PointValue, false);
    // With the SMS off, 1200 still gives the log and the sound. With the alarm off, 1300 raises
    // nothing, yet the label still shows it.
    processPositionSummary(rig.env, answer({{1, "1200"}}));
    rig.settings.setAlarmOn(AlarmSwitch::PointValue, false);
    processPositionSummary(rig.env, answer({{1, "1300"}}));
    EXPECT_EQ(rig.takeEvents(),
              (Lines{"log:每点价值变化为:1200元,盈亏:-30000元,今业绩:--,点位:3790点",
                     "sound:sound\\meidianjiazhi.wav"}));
    EXPECT_EQ(value().text, "1300");
}

TEST(SummaryInputs, UnusableTotalOrPriceLeavesTheLabels) {
    struct Case {
        const char* price;
        const char* total;
    };
    // The total still "--" before the funds statistics first fill it; a price that is no number.
    for (const auto& c : {Case{"3790", "--"}, Case{"--", "-30000"}}) {
        ProcessorRig rig;
        rig.model.setText(Figure::Price, c.price);
        rig.model.setText(Figure::TotalProfit, c.total);
        processPositionSummary(rig.env, answer({{1, "1500"}}));
        EXPECT_EQ(rig.rows(kSummary).size(), 1u);
        // The rows are still written, but both labels stay at -- and nothing alarms.
        EXPECT_EQ(rig.model.text(Figure::PointValue), "--");
        EXPECT_EQ(rig.model.text(Figure::ZeroLevel), "--");
        EXPECT_TRUE(rig.takeEvents().empty());
    }
}

TEST_F(SummaryTest, EmptyAnswerChangesNothing) {
    processPositionSummary(rig.env, answer({{50, "3"}}));
    processPositionSummary(rig.env, PositionSummaryResult{});
    EXPECT_EQ(rig.rows(kSummary).size(), 1u);
    // The label shows 50 kg × 3 lots = 150. The empty answer leaves both the row and the label as
    // they were.
    EXPECT_EQ(value().text, "150");
}

TEST_F(SummaryTest, BadNumbersEndTheAnswerAfterTheListIsUpdated) {
    auto arr = answer({{50, "3"}});
    // "x" is no number. The rows are updated first, so both are listed, and the throw then leaves
    // the label at --.
    arr.positions.push_back(entry(15, "x"));
    EXPECT_THROW(processPositionSummary(rig.env, arr), std::invalid_argument);
    EXPECT_EQ(rig.rows(kSummary).size(), 2u);
    EXPECT_EQ(value().text, "--");

    // A value level that is no number throws too, before the new 1500 value reaches the label.
    rig.settings.set("meidianjiazhiyujing", "一千");
    EXPECT_THROW(processPositionSummary(rig.env, answer({{50, "30"}})), std::invalid_argument);
    EXPECT_EQ(value().text, "--");
}

}  // namespace
}  // namespace vantrell::testing
