#include "core/monitor/quote_display.h"

#include <stdexcept>

#include "core/alerts/alarm_raise.h"
#include "core/base/text_ops.h"
#include "core/monitor/figures.h"
#include "core/monitor/processor_text.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

void endAlarm(MonitorEnv& env, bool& open, const char* kind) {
    open = false;
    env.alarms.conditionEnded(kind);
}

// Points back past the level that end an episode; a setting that is not a number, or below
// zero, counts as its default.
double hysteresis(const SettingsStore& settings) {
    const auto back = tryNumber(settings.get(setting::kHighLowHysteresis));
    return back && *back >= 0 ? *back : 2.0;
}

// Where the sell price stands against one side's alarm level, in points beyond it.
struct Side {
    bool near = false;   // within the distance: the alarm holds and sounds
    bool clear = false;  // back beyond the level by the hysteresis: the episode may end
};

Side side(double gap, double distance, double back) {
    return {gap < distance, gap >= distance + back};
}

// One poll's verdict on a repeating alarm: an event of its episode and its sound, nothing
// while the price wobbles between the level and the hysteresis, or the episode's end.
void holdAlarm(MonitorEnv& env, bool& open, Side where, const char* kind, const std::string& text) {
    if (where.near) {
        open = true;
        AlarmEvent alarm = makeAlarm(env.silences, kind, text);
        alarm.repeating = true;
        env.alarms.raise(alarm);
        playAlarmSound(env.sound, alarm, std::string("sound\\") + kind + ".wav");
        return;
    }
    if (open && !where.clear) return;
    endAlarm(env, open, kind);
}

std::string nearText(const std::string& sell, const char* edge, const std::string& price,
                     long long distance) {
    return "卖价" + sell + "接近" + edge + price + ",预警距离" + std::to_string(distance);
}

// Sounds while the sell price is within the distance setting of the day's high or low: the sound
// repeats at every poll while the condition holds.
void highLowAlarm(MonitorEnv& env, HighLowEpisodes& episodes, const std::string& sellText,
                  const std::string& highText, const std::string& lowText) {
    if (!env.settings.alarmOn(AlarmSwitch::HighLow)) {
        endAlarm(env, episodes.high, "gaodian");
        endAlarm(env, episodes.low, "didian");
        return;
    }
    bool highChecked = false;
    try {
        const double back = hysteresis(env.settings);
        const double high = toNumber(highText);
        double sell = toNumber(sellText);
        auto distance = toInteger(env.settings.get(setting::kHighLowAlarmDistance));
        const Side nearHigh = side(high - sell, static_cast<double>(distance), back);
        holdAlarm(env, episodes.high, nearHigh, "gaodian",
                  nearText(sellText, "最高价", highText, distance));
        highChecked = true;
        sell = toNumber(sellText);
        const double low = toNumber(lowText);
        distance = toInteger(env.settings.get(setting::kHighLowAlarmDistance));
        const Side nearLow = side(sell - low, static_cast<double>(distance), back);
        holdAlarm(env, episodes.low, nearLow, "didian",
                  nearText(sellText, "最低价", lowText, distance));
    } catch (const std::exception&) {
        // A price or distance that is not a number ends the alarm only; the display goes on.
        // An alarm left unchecked by it does not hold this poll.
        if (!highChecked) endAlarm(env, episodes.high, "gaodian");
        endAlarm(env, episodes.low, "didian");
    }
}

}  // namespace

void showQuote(MonitorEnv& env, HighLowEpisodes& episodes, const QuoteResult& quote) {
    const auto& buy = quote.buyPrice;
    const auto& sell = quote.sellPrice;
    const auto& high = quote.high;
    const auto& low = quote.low;
    const auto& time = quote.time;
    highLowAlarm(env, episodes, sell, high, low);
    auto& m = env.model;
    m.setText(Figure::Bid, getInt(buy));
    m.setText(Figure::Ask, getInt(sell));
    m.setText(Figure::High, getInt(high));
    m.setText(Figure::Low, getInt(low));
    m.setText(Figure::QuoteTime, time);
    m.setText(Figure::Price, getInt(sell));
}

void showExposure(MonitorEnv& env, const ExposureResult& exposure) {
    auto& m = env.model;
    m.setText(Figure::OpeningEquity, exposure.lastBalance);
    m.setText(Figure::RiskMargin, exposure.balance);
    m.setText(Figure::RiskRate, exposure.riskRate);
}

}  // namespace vantrell
