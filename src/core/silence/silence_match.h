#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/alerts/alarm_event.h"
#include "core/base/clock.h"
#include "core/journal/silence_row.h"

namespace vantrell {

// One occurrence of a silence's window: from start up to end ("yyyy-mm-dd hh:nn:ss").
struct SilenceWindow {
    std::string start;
    std::string end;
    friend bool operator==(const SilenceWindow&, const SilenceWindow&) = default;
};

// The window of the silence that covers `at`, none when none does (or it ended early before
// `at`). A weekly window starts on one of its weekdays at dailyFrom and ends at dailyTo, the
// next day when dailyTo is not after dailyFrom (22:00-02:00 on Friday covers Saturday 01:00).
std::optional<SilenceWindow> silenceWindowAt(const SilenceRow& silence, const LocalDateTime& at);

// The latest window of the silence that ended at or before `at` and after `since`; none when
// none did. An early end cuts the window it fell in.
std::optional<SilenceWindow> silenceWindowEndedBy(const SilenceRow& silence,
                                                  const LocalDateTime& since,
                                                  const LocalDateTime& at);

// Whether the silence's kind, customer (the alarm's number or name) and IP match the alarm's;
// an empty one matches every alarm.
// The silence's window as a desk reads it: "yyyy-mm-dd hh:nn:ss至yyyy-mm-dd hh:nn:ss" for a
// one-off one, "每周12345 22:00-02:00" for a weekly one.
std::string silenceWindowText(const SilenceRow& silence);

bool silenceMatches(const SilenceRow& silence, const AlarmEvent& alarm);

// The id of the first silence that matches the alarm and whose window covers `at`; 0 for none.
long long silencingId(const std::vector<SilenceRow>& silences, const AlarmEvent& alarm,
                      const LocalDateTime& at);

}  // namespace vantrell
