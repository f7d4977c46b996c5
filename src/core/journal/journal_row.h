#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vantrell {

// One row of the alarm journal.
struct JournalRow {
    long long id = 0;
    std::string at;  // "yyyy-mm-dd hh:nn:ss"
    std::string kind;
    std::string text;
    std::string customer;
    std::string sms;
    std::string smsResult;
    std::string acknowledgedAt;  // empty until acknowledged
    std::string acknowledgedBy;
    std::string lastAt;  // the last repeat of an episode; equals at for a single alarm
    long long count = 1;
    std::string station;  // the monitor that raised it
    // Each webhook's outcome, "webhookN: sent" or "webhookN: failed: " + reason, joined by
    // "; "; empty while none has settled (or none is set up).
    std::string webhookResult;
    // Unique to the alarm event, made when the writer queues it: a write retried after its
    // commit's answer was lost adds no second row. Empty (NULL) for none.
    std::string eventKey;
    // The current acknowledgment's outcome (empty while unacknowledged) and the latest note
    // written on the row; alarm_actions keeps every one.
    std::string outcome;
    std::string note;
    // The silence (silences.id) that kept the alarm from sound, SMS and group chat; 0 for none.
    long long silencedBy = 0;
};

// The rows a reader wants by how they were handled.
enum class AlarmState {
    Any,
    Unacknowledged,  // 未确认
    Acknowledged,    // 已确认
    Suspicious,      // 可疑: acknowledged with that outcome
};

// Which rows a reader wants, newest first.
struct JournalFilter {
    std::vector<std::string> kinds;  // empty: every kind
    std::string day;                 // "yyyy-mm-dd": that day only; empty: every day
    std::string since;               // "yyyy-mm-dd": that day and later; empty: no lower bound
    AlarmState state = AlarmState::Any;
    std::size_t limit = 0;  // 0: no limit
};

}  // namespace vantrell
