#pragma once

#include <array>
#include <string>

namespace vantrell {

// What a person (or the monitor) did to an alarm: one row of alarm_actions.
inline constexpr const char* kActionAcknowledge = "ack";
inline constexpr const char* kActionUnacknowledge = "unack";
inline constexpr const char* kActionNote = "note";

// The outcomes an acknowledgment gives an alarm; a suspicious one needs a note.
inline constexpr const char* kOutcomeNormal = "正常";
inline constexpr const char* kOutcomeHandled = "已处理";
inline constexpr const char* kOutcomeSuspicious = "可疑";
inline constexpr const char* kOutcomeFalseAlarm = "误报";
inline constexpr std::array<const char*, 4> kAlarmOutcomes = {
    kOutcomeNormal, kOutcomeHandled, kOutcomeSuspicious, kOutcomeFalseAlarm};

// One action on an alarm, in the order taken.
struct AlarmAction {
    long long id = 0;
    long long alarmId = 0;
    std::string at;  // "yyyy-mm-dd hh:nn:ss"
    std::string by;  // the person's name
    std::string station;
    std::string action;   // kAction…, or an action of the monitor's own ("escalate", …)
    std::string outcome;  // an acknowledgment's; empty for the others
    std::string note;     // the note, or the reason of an undo

    bool operator==(const AlarmAction&) const = default;
};

// Throws std::invalid_argument when a person's action is not one the journal takes: an
// acknowledgment needs one of kAlarmOutcomes (and a note when suspicious), an undo its reason,
// a note its text.
void checkAlarmAction(const AlarmAction& action);

// The action's name as a desk reads it ("确认", "撤销确认", "备注"); the text itself for others.
std::string alarmActionName(const std::string& action);

}  // namespace vantrell
