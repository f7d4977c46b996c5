#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrell {

// Rows of two stations this many seconds apart can be one alarm.
inline constexpr std::int64_t kSameAlarmSeconds = 60;

// "yyyy-mm-dd hh:nn:ss" as seconds on one scale (0 when malformed), for differences.
std::int64_t alarmSeconds(const std::string& at);

// One alarm row as the escalation reads it.
struct LadderRow {
    long long id = 0;
    std::string at;  // "yyyy-mm-dd hh:nn:ss"
    std::string kind;
    std::string text;
    std::string customer;
    std::string station;
    std::string acknowledgedAt;  // empty until acknowledged
    std::string acknowledgedBy;
    std::string outcome;
    // The escalation step the alarm reached; below zero once its acknowledgment was echoed
    // (the step reached, negated).
    long long level = 0;
};

// One alarm as a desk counts it: the rows of the same kind, customer and text that different
// stations sharing the journal raised within a minute of the first one.
struct AlarmGroup {
    std::vector<LadderRow> rows;  // the first row first

    const LadderRow& head() const { return rows.front(); }
    // The highest step any of its rows reached (0: none).
    long long level() const;
    // True once an acknowledgment of the group was echoed.
    bool echoed() const;
    // Its first acknowledged row; null while none is.
    const LadderRow* acknowledged() const;
    std::vector<long long> ids() const;
};

// The groups of the rows, which come oldest first (by time, then id). A row joins the open
// group of its kind, customer and text that lacks its station and began at most 60 s before
// it; else it begins a group.
std::vector<AlarmGroup> groupAlarms(const std::vector<LadderRow>& rows);

}  // namespace vantrell
