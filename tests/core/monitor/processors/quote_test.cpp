#include <ostream>

#include <gtest/gtest.h>

#include "core/monitor/quote_display.h"
#include "support/case_name.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

using Events = std::vector<std::string>;

struct QuoteCase {
    const char* what;
    bool alarmOn;
    const char* distance;
    const char* sell;
    const char* high;
    const char* low;
    Events sounds;
    const char* shown;  // maijia2 and xianjia
};

// ctest lists parameterised cases by this text.
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.what; }

class QuoteAlarm : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteAlarm, SoundsThenShowsTheTexts) {
    const auto& c = GetParam();
    ProcessorRig rig;
    rig.settings.setAlarmOn(AlarmSwitch::HighLow, c.alarmOn);
    rig.settings.set("dzbjingbao", c.distance);

    showQuote(rig.env, {"3894.7", c.sell, c.high, c.low, "2024-03-01 10:15:30"});

    EXPECT_EQ(rig.takeEvents(), c.sounds);
    EXPECT_EQ(rig.model.text(Figure::Bid), "3894");
    EXPECT_EQ(rig.model.text(Figure::Ask), c.shown);
    EXPECT_EQ(rig.model.text(Figure::Price), c.shown);
    EXPECT_EQ(rig.model.text(Figure::High),
              std::string(c.high).substr(0, std::string(c.high).find('.')));
    EXPECT_EQ(rig.model.text(Figure::Low),
              std::string(c.low).substr(0, std::string(c.low).find('.')));
    EXPECT_EQ(rig.model.text(Figure::QuoteTime), "2024-03-01 10:15:30");
}

const std::string kHigh = "sound:sound\\gaodian.wav";
const std::string kLow = "sound:sound\\didian.wav";

INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteAlarm,
    ::testing::Values(
        QuoteCase{"DistanceEqualToSettingIsQuiet", true, "5", "3895", "3900", "3000", {}, "3895"},
        QuoteCase{
            "FullPriceDecidesNotTheShownOne", true, "5", "3895.5", "3900", "3000", {kHigh}, "3895"},
        QuoteCase{
            "BothInOnePollHighFirst", true, "5", "3898", "3900", "3896", {kHigh, kLow}, "3898"},
        QuoteCase{"LowOnly", true, "5", "3004.9", "3900", "3000", {kLow}, "3004"},
        QuoteCase{"EmptyDistanceNoSound", true, "", "3898", "3900", "3896", {}, "3898"},
        QuoteCase{"DecimalDistanceNoSound", true, "5.5", "3898", "3900", "3896", {}, "3898"},
        QuoteCase{"SwitchOffNoSound", false, "5", "3898", "3900", "3896", {}, "3898"},
        QuoteCase{"ShownPriceIsCutNotRounded", true, "5", "3898.6", "3990", "3000", {}, "3898"},
        QuoteCase{"HighNotANumberEndsTheAlarm", true, "5", "3898", "--", "3896", {}, "3898"},
        // The high-point sound started before the bad low price keeps playing.
        QuoteCase{
            "LowNotANumberKeepsTheHighSound", true, "5", "3898", "3900", "n/a", {kHigh}, "3898"}),
    testing::NameByWhat());

TEST(QuoteAlarm, SoundsAgainAtEveryPollWhileTheConditionHolds) {
    ProcessorRig rig;
    const QuoteResult quote{"3899", "3899", "3900", "3000", "10:00:00"};
    showQuote(rig.env, quote);
    showQuote(rig.env, quote);
    EXPECT_EQ(rig.takeEvents(), (Events{kHigh, kHigh}));
}

TEST(ExposureDisplay, ShowsTheThreeTextsUnchanged) {
    ProcessorRig rig;
    showExposure(rig.env, {"1234567.89", "", "12.5%"});
    EXPECT_EQ(rig.model.text(Figure::OpeningEquity), "1234567.89");
    EXPECT_EQ(rig.model.text(Figure::RiskMargin), "");
    EXPECT_EQ(rig.model.text(Figure::RiskRate), "12.5%");
    EXPECT_TRUE(rig.takeEvents().empty());
}

}  // namespace
}  // namespace vantrell::testing
