#include "core/monitor/quote_display.h"

#include <stdexcept>

#include "core/alerts/alarm_raise.h"
#include "core/base/text_ops.h"
#include "core/monitor/figures.h"
#include "core/monitor/processor_text.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

// One poll's verdict on a repeating alarm: an event of its episode, or the episode's end.
void holdAlarm(MonitorEnv& env, bool holds, const char* kind, const std::string& text) {
    if (!holds) {
        env.alarms.conditionEnded(kind);
        return;
    }
    AlarmEvent alarm = makeAlarm(kind, text);
    alarm.repeating = true;
    env.alarms.raise(alarm);
}

std::string nearText(const std::string& sell, const char* edge, const std::string& price,
                     long long distance) {
    return "卖价" + sell + "接近" + edge + price + ",预警距离" + std::to_string(distance);
}

// Sounds while the sell price is within the distance setting of the day's high or low. No
// memory between polls: the sound repeats at every poll while the condition holds.
void highLowAlarm(MonitorEnv& env, const std::string& sellText, const std::string& highText,
                  const std::string& lowText) {
    if (!env.settings.alarmOn(AlarmSwitch::HighLow)) {
        env.alarms.conditionEnded("gaodian");
        env.alarms.conditionEnded("didian");
        return;
    }
    bool highChecked = false;
    try {
        const double high = toNumber(highText);
        double sell = toNumber(sellText);
        auto distance = toInteger(env.settings.get(setting::kHighLowAlarmDistance));
        const bool nearHigh = high - sell < static_cast<double>(distance);
        holdAlarm(env, nearHigh, "gaodian", nearText(sellText, "最高价", highText, distance));
        highChecked = true;
        if (nearHigh) env.sound.play("sound\\gaodian.wav");
        sell = toNumber(sellText);
        const double low = toNumber(lowText);
        distance = toInteger(env.settings.get(setting::kHighLowAlarmDistance));
        const bool nearLow = sell - low < static_cast<double>(distance);
        holdAlarm(env, nearLow, "didian", nearText(sellText, "最低价", lowText, distance));
        if (nearLow) env.sound.play("sound\\didian.wav");
    } catch (const std::exception&) {
        // A price or distance that is not a number ends the alarm only; the display goes on.
        // An alarm left unchecked by it does not hold this poll.
        if (!highChecked) env.alarms.conditionEnded("gaodian");
        env.alarms.conditionEnded("didian");
    }
}

}  // namespace

void showQuote(MonitorEnv& env, const QuoteResult& quote) {
    const auto& buy = quote.buyPrice;
    const auto& sell = quote.sellPrice;
    const auto& high = quote.high;
    const auto& low = quote.low;
    const auto& time = quote.time;
    highLowAlarm(env, sell, high, low);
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
