#pragma once

#include <string>
#include <vector>

#include "core/alerts/alarm_event.h"
#include "core/journal/journal_row.h"

namespace vantrell {

// The minutes an interruption left the monitor blind, in seconds since the day's midnight.
struct BlindSpan {
    double from = 0;  // the start of the first blind minute
    double to = 0;    // the end of the last blind minute
    std::string text;
    bool operator==(const BlindSpan&) const = default;
};

// The day's interruptions among rows as spans over their minutes, from `at` to `last_at`,
// cut to the day. A row whose last_at equals its at on today is an episode still open: it
// reaches the end of the minute latest (seconds since midnight, the chart's latest minute).
// Rows of other kinds and days are left out; spans come in the order of their start.
std::vector<BlindSpan> blindSpans(const std::vector<JournalRow>& rows, const std::string& day,
                                  const std::string& today, double latest);

}  // namespace vantrell
