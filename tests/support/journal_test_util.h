/*
 * Test helpers for alarm delivery: a sink that keeps each raise, condition end and episode end in
 * its own vector in arrival order, and a builder for an alarm event with a chosen time, kind and
 * text.
 */
#pragma once

#include <string>
#include <vector>

#include "core/alerts/alarm_event.h"
#include "support/files.h"
#include "support/recording_logger.h"

namespace vantrell::testing {

// Every alarm event received, in order.
class RecordingAlarmSink : public AlarmSink {
  public:
    // Stores a copy of each event, so tests may compare fields after the caller's event is gone.
    void raise(const AlarmEvent& e) override { events.push_back(e); }
    void conditionEnded(const std::string& kind) override { ended.push_back(kind); }
    void episodeEnded(const AlarmEvent& e) override { recoveries.push_back(e); }
    std::vector<AlarmEvent> events;
    std::vector<std::string> ended;
    std::vector<AlarmEvent> recoveries;
};

inline AlarmEvent alarmAt(const std::string& at, const std::string& kind,
                          const std::string& text = "t", bool repeating = false) {
    AlarmEvent e;
    e.at = at;
    e.kind = kind;
    e.text = text;
    // Every event built here carries the SMS result "off"; a test needing another result sets it
    // afterwards.
    e.smsResult = "off";
    e.repeating = repeating;
    return e;
}

}  // namespace vantrell::testing
