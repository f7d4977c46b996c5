/*
 * Checks a person's action on an alarm against the rule for its kind and throws
 * std::invalid_argument with a readable reason. It also maps action codes to the names a desk
 * shows.
 */
#include "core/journal/alarm_action.h"

#include <algorithm>
#include <stdexcept>

namespace vantrell {

void checkAlarmAction(const AlarmAction& a) {
    // A note counts only if it has a non-whitespace character, so "  \n" is no note.
    const bool noted = a.note.find_first_not_of(" \t\r\n") != std::string::npos;
    // Each comparison is of std::string with const char*, so contents are compared.
    if (a.action == kActionAcknowledge) {
        if (std::find(kAlarmOutcomes.begin(), kAlarmOutcomes.end(), a.outcome) ==
            kAlarmOutcomes.end())
            throw std::invalid_argument("确认需选择结果(正常/已处理/可疑/误报): " + a.outcome);
        if (a.outcome == kOutcomeSuspicious && !noted)
            throw std::invalid_argument("结果为可疑时须填写备注");
        return;
    }
    if (a.action == kActionUnacknowledge) {
        if (!noted) throw std::invalid_argument("撤销确认须填写原因");
        return;
    }
    if (a.action == kActionNote) {
        if (!noted) throw std::invalid_argument("备注不能为空");
        return;
    }
    // Any other action, including the monitor's own such as "escalate", is rejected as a person's
    // action.
    throw std::invalid_argument("未知的操作: " + a.action);
}

std::string alarmActionName(const std::string& action) {
    if (action == kActionAcknowledge) return "确认";
    if (action == kActionUnacknowledge) return "撤销确认";
    if (action == kActionNote) return "备注";
    // Unknown codes pass through unchanged.
    return action;
}

}  // namespace vantrell
