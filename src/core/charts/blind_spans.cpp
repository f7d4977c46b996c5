#include "core/charts/blind_spans.h"

#include <algorithm>
#include <cmath>

#include "core/charts/day_chart.h"

namespace vantrell {
namespace {

constexpr double kMinute = 60;
constexpr double kDay = 86400;

double minuteStart(double x) { return std::floor(x / kMinute) * kMinute; }

// Seconds since the day's midnight of a time, cut to the day: 0 before it, kDay after it.
double onDay(const std::string& at, const std::string& day) {
    const std::string date = at.substr(0, day.size());
    if (date < day) return 0;
    if (date > day) return kDay;
    return DayChart::secondsOfDay(at).value_or(0);
}

}  // namespace

std::vector<BlindSpan> blindSpans(const std::vector<JournalRow>& rows, const std::string& day,
                                  const std::string& today, double latest) {
    std::vector<BlindSpan> spans;
    for (const auto& r : rows) {
        if (r.kind != kInterruptionKind || !DayChart::secondsOfDay(r.at)) continue;
        const std::string last = r.lastAt.empty() ? r.at : r.lastAt;
        const double from = minuteStart(onDay(r.at, day));
        double end = onDay(last, day);
        if (last == r.at && day == today) end = std::max(end, latest);
        // A row of a later day, or one that ended before the day began, is not on this axis.
        if (r.at.substr(0, day.size()) > day || (last.substr(0, day.size()) < day)) continue;
        const double to = std::min(kDay, std::max(from + kMinute, minuteStart(end) + kMinute));
        spans.push_back({from, to, r.text});
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const BlindSpan& a, const BlindSpan& b) { return a.from < b.from; });
    return spans;
}

}  // namespace vantrell
