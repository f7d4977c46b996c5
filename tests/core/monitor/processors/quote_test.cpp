/*
 * Checks showQuote, which writes the bid, ask, price, high, low and time labels of a quote and
 * sounds the high-point and low-point alarms, and showExposure, which writes three texts as given.
 * The alarm compares the full sell price with the day's high less the dzbjingbao distance, and
 * with the day's low plus that distance. HighLowEpisodes carries state between polls, so an
 * episode ends only once the price has moved back by the dzbhuiluo hysteresis. QuoteAlarm covers
 * single polls; HighLowEpisode covers sequences of polls, watched through EpisodeCounter.
 */
#include <ostream>
#include <set>

#include <gtest/gtest.h>

#include "core/monitor/quote_display.h"
#include "support/case_name.h"
#include "support/journal_test_util.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

using Events = std::vector<std::string>;

// One poll: the alarm switch, the distance setting, the sell, high and low texts, the sounds
// expected in order, and the text shown for ask and price.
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

    HighLowEpisodes episodes;
    // The bid 3894.7 shows as 3894. The high and low are expected cut at their decimal point.
    showQuote(rig.env, episodes, {"3894.7", c.sell, c.high, c.low, "2024-03-01 10:15:30"});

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
    HighLowEpisodes episodes;
    const QuoteResult quote{"3899", "3899", "3900", "3000", "10:00:00"};
    showQuote(rig.env, episodes, quote);
    showQuote(rig.env, episodes, quote);
    // Each poll above the level plays the sound again; the episode state does not mute repeats.
    EXPECT_EQ(rig.takeEvents(), (Events{kHigh, kHigh}));
}

// Counts the episodes the sinks see: an alarm raised while none of its kind is open starts one.
class EpisodeCounter : public AlarmSink {
  public:
    // insert's second member is true only when the kind was not yet open, so repeated raises
    // within one episode are not counted.
    void raise(const AlarmEvent& e) override {
        if (open.insert(e.kind).second) started.push_back(e.kind);
    }
    // Closing the kind lets its next raise start a new episode.
    void conditionEnded(const std::string& kind) override { open.erase(kind); }
    std::set<std::string> open;
    std::vector<std::string> started;
};

struct WobbleCase {
    const char* what;
    const char* back;  // dzbhuiluo
    std::vector<const char*> sells;
    Events episodes;  // the kind of each episode started, in order
    std::size_t sounds;
};

void PrintTo(const WobbleCase& c, std::ostream* os) { *os << c.what; }

class HighLowEpisode : public ::testing::TestWithParam<WobbleCase> {};

// The day's high is 3900 and its low 3000, the distance 5: the high alarm's level is 3895, the
// low alarm's 3005.
TEST_P(HighLowEpisode, EndsOnlyOnceThePriceMovedBackByTheHysteresis) {
    const auto& c = GetParam();
    ProcessorRig rig;
    rig.settings.set("dzbjingbao", "5");
    rig.settings.set("dzbhuiluo", c.back);
    EpisodeCounter counter;
    // counter takes the alarm sink's place while sounds still reach the rig, so takeEvents counts
    // the sounds played.
    MonitorEnv env{rig.model, rig.settings, rig.sound, rig.sms, rig.logger, rig.ip, counter};
    HighLowEpisodes episodes;
    // The bid and the sell are the same text, and the time is empty.
    for (const char* sell : c.sells) showQuote(env, episodes, {sell, sell, "3900", "3000", ""});
    EXPECT_EQ(counter.started, c.episodes);
    EXPECT_EQ(rig.takeEvents().size(), c.sounds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighLowEpisode,
    ::testing::Values(
        WobbleCase{"WobbleAcrossTheHighLevelIsOneEpisode",
                   "2",
                   {"3896", "3894", "3895.5", "3893.5", "3897", "3894"},
                   {"gaodian"},
                   3},
        WobbleCase{"MovingBackByTheHysteresisEndsTheEpisode",
                   "2",
                   {"3896", "3893", "3896"},
                   {"gaodian", "gaodian"},
                   2},
        WobbleCase{"JustShortOfTheHysteresisKeepsTheEpisode",
                   "2",
                   {"3896", "3893.1", "3896"},
                   {"gaodian"},
                   2},
        WobbleCase{"ALargerHysteresisNeedsALongerWayBack",
                   "10",
                   {"3896", "3886", "3896", "3884", "3896"},
                   {"gaodian", "gaodian"},
                   3},
        WobbleCase{
            "NoHysteresisEndsAtTheLevel", "0", {"3896", "3895", "3896"}, {"gaodian", "gaodian"}, 2},
        WobbleCase{"WobbleAcrossTheLowLevelIsOneEpisode",
                   "2",
                   {"3004", "3006", "3004.5", "3006.9", "3003"},
                   {"didian"},
                   3},
        WobbleCase{"TheLowEndsOnceBackByTheHysteresis",
                   "2",
                   {"3004", "3007", "3004"},
                   {"didian", "didian"},
                   2},
        WobbleCase{"AHysteresisNotANumberCountsAsTwo",
                   "x",
                   {"3896", "3893.5", "3896", "3893", "3896"},
                   {"gaodian", "gaodian"},
                   3}),
    testing::NameByWhat());

TEST(ExposureDisplay, ShowsTheThreeTextsUnchanged) {
    ProcessorRig rig;
    // The empty risk-margin text is written as it is, and no events follow.
    showExposure(rig.env, {"1234567.89", "", "12.5%"});
    EXPECT_EQ(rig.model.text(Figure::OpeningEquity), "1234567.89");
    EXPECT_EQ(rig.model.text(Figure::RiskMargin), "");
    EXPECT_EQ(rig.model.text(Figure::RiskRate), "12.5%");
    EXPECT_TRUE(rig.takeEvents().empty());
}

}  // namespace
}  // namespace vantrell::testing
