#include "core/monitor/quote_display.h"

#include <stdexcept>

#include "core/base/text_ops.h"
#include "core/monitor/control_names.h"
#include "core/monitor/processor_text.h"

namespace vantrell {
namespace {

const std::string& textAt(const std::vector<std::string>& texts, std::size_t i) {
    static const std::string empty;
    return i < texts.size() ? texts[i] : empty;
}

// Sounds while the sell price is within the distance setting of the day's high or low. No
// memory between polls: the sound repeats at every poll while the condition holds.
void highLowAlarm(MonitorEnv& env, const std::string& sellText, const std::string& highText,
                  const std::string& lowText) {
    if (!env.settings.alarmOn(AlarmSwitch::Dzbbaojing)) return;
    try {
        const double high = toNumber(highText);
        double sell = toNumber(sellText);
        auto distance = toInteger(env.settings.get("dzbjingbao"));
        if (high - sell < static_cast<double>(distance)) env.sound.play("sound\\gaodian.wav");
        sell = toNumber(sellText);
        const double low = toNumber(lowText);
        distance = toInteger(env.settings.get("dzbjingbao"));
        if (sell - low < static_cast<double>(distance)) env.sound.play("sound\\didian.wav");
    } catch (const std::exception&) {
        // A price or distance that is not a number ends the alarm only; the display goes on.
    }
}

}  // namespace

void showQuote(MonitorEnv& env, const std::vector<std::string>& texts) {
    const auto& buy = textAt(texts, 0);
    const auto& sell = textAt(texts, 1);
    const auto& high = textAt(texts, 2);
    const auto& low = textAt(texts, 3);
    const auto& time = textAt(texts, 4);
    highLowAlarm(env, sell, high, low);
    auto& m = env.model;
    m.setText("maijia1", getInt(buy));
    m.setText("maijia2", getInt(sell));
    m.setText("zuigao", getInt(high));
    m.setText("zuidi", getInt(low));
    m.setText("shijian", time);
    m.setText(control::kPriceLabel, getInt(sell));
}

void showExposure(MonitorEnv& env, const std::vector<std::string>& texts) {
    auto& m = env.model;
    m.setText("qichuquanyi", textAt(texts, 0));
    m.setText("fengxianlv", textAt(texts, 1));
    m.setText("fengxianbaozhengjin", textAt(texts, 2));
}

}  // namespace vantrell
