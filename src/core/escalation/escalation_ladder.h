#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/alerts/alarm_event.h"
#include "core/escalation/alarm_groups.h"
#include "core/escalation/escalation_settings.h"

namespace vantrell {

class JournalStore;

// Escalates the alarms nobody acknowledged, reading and claiming in the journal, so that
// every station sharing it takes each step of each alarm once between them, and a restart
// neither repeats a step nor forgets one that came due meanwhile.
//
// An alarm of a covered kind raised within the last day and still unacknowledged after1
// minutes after it was raised is told to the group chat again ("未确认 N 分钟:" + its text,
// @-mentioning mention1): step 1; after after2 minutes, sms2 gets the same text by SMS: step 2.
// The rows that stations raised of one alarm (alarm_groups.h) count once; the step is claimed
// on the group's first row (alarms.escalation_level), and each step taken is an action row
// ("escalate"). An acknowledgment of any row of the group stops the ladder; when the ladder
// had reached a step, the acknowledgment is echoed once to the group chat:
// "已确认:" + text + " by " + name + " (" + outcome + ")".
class EscalationLadder {
  public:
    struct Channels {
        // The group chats (the webhooks); null when this station has none: another may take
        // step 1, or none does.
        AlarmSink* groupChat = nullptr;
        // Sends an SMS to a phone; returns empty when sent, else why not. Empty: no SMS.
        std::function<std::string(const std::string& phone, const std::string& text)> sms;
        // Hears a line for the log of each step taken.
        std::function<void(const std::string& line)> log;
    };

    EscalationLadder(EscalationSettings settings, std::string station, Channels channels);

    // One pass at the clock's time: takes every step due and echoes every acknowledgment that
    // stopped a ladder. Throws JournalError when the journal fails; a step claimed before the
    // failure has been taken.
    void pass(JournalStore& store);

  private:
    void escalate(JournalStore& store, const AlarmGroup& group, std::int64_t now);
    void takeStep(JournalStore& store, const AlarmGroup& group, int step, long long minutes);
    void echo(JournalStore& store, const AlarmGroup& group, const LadderRow& acknowledged);
    void tellGroupChat(const LadderRow& alarm, const std::string& text,
                       std::vector<std::string> mention);

    const EscalationSettings settings_;
    const std::string station_;
    const Channels channels_;
};

}  // namespace vantrell
