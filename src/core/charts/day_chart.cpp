#include "core/charts/day_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vantrell {
namespace {

// The figure column (of kSampleFigures) a line draws, and whether it is an alarm level shifted by
// the distance
// (-1 below the high, +1 above the low).
struct LineSource {
    std::size_t figure;
    int shift;
};
constexpr std::array<LineSource, kChartLines> kSourceOf = {{
    {0, 0},   // Price
    {1, 0},   // High
    {2, 0},   // Low
    {1, -1},  // HighAlarm
    {2, 1},   // LowAlarm
    {4, 0},   // PointValue
    {3, 0},   // ZeroLevel
    {5, 0},   // TotalPl
    {6, 0},   // FloatingPl
    {7, 0},   // Online
    {8, 0},   // Funds
}};

}  // namespace

std::optional<double> lineFigure(const SampleRow& s, ChartLine line,
                                 std::optional<double> distance) {
    const auto source = kSourceOf[static_cast<std::size_t>(line)];
    const auto& v = s.*kSampleFigures[source.figure];
    if (source.shift == 0 || !v) return v;
    if (!distance) return std::nullopt;
    return *v + source.shift * *distance;
}

DayChart::DayChart(std::string day, std::optional<double> alarmDistance)
    : day_(std::move(day)), alarmDistance_(alarmDistance) {
    // Room for a sample every second of the day: the columns never move while a day loads,
    // and only the pages actually written take memory.
    constexpr std::size_t kSecondsOfDay = 86400;
    xs_.reserve(kSecondsOfDay);
    for (auto& f : figures_) f.reserve(kSecondsOfDay);
}

void DayChart::reset(std::string day, std::optional<double> alarmDistance) {
    day_ = std::move(day);
    alarmDistance_ = alarmDistance;
    xs_.clear();
    for (auto& f : figures_) f.clear();
    alarms_.clear();
    interruptions_.clear();
}

std::optional<double> DayChart::secondsOfDay(const std::string& at) {
    // Read by hand: a day of samples a second parses 86400 of these on opening.
    if (at.size() < 19 || at[13] != ':' || at[16] != ':') return std::nullopt;
    auto two = [&at](std::size_t i) -> int {
        const char a = at[i], b = at[i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
        return (a - '0') * 10 + (b - '0');
    };
    const int h = two(11), m = two(14), s = two(17);
    if (h < 0 || m < 0 || s < 0) return std::nullopt;
    return h * 3600.0 + m * 60.0 + s;
}

void DayChart::setAlarms(const std::vector<JournalRow>& alarms) {
    alarms_.clear();
    interruptions_.clear();
    for (const auto& a : alarms) {
        if (a.kind == kInterruptionKind) interruptions_.push_back(a);
        if (!a.at.starts_with(day_)) continue;
        if (const auto x = secondsOfDay(a.at)) alarms_.push_back({*x, a.at, a.text});
    }
    std::stable_sort(alarms_.begin(), alarms_.end(),
                     [](const AlarmMark& a, const AlarmMark& b) { return a.x < b.x; });
}

bool DayChart::append(const SampleRow& sample) {
    if (!sample.at.starts_with(day_)) return false;
    const auto x = secondsOfDay(sample.at);
    if (!x || (!xs_.empty() && *x <= xs_.back())) return false;
    xs_.push_back(*x);
    for (std::size_t f = 0; f < kSampleFigures.size(); ++f)
        figures_[f].push_back(
            (sample.*kSampleFigures[f]).value_or(std::numeric_limits<double>::quiet_NaN()));
    return true;
}

std::vector<ChartPoint> DayChart::decimated(ChartLine which, double x0, double x1,
                                            int columns) const {
    const auto source = kSourceOf[static_cast<std::size_t>(which)];
    if (source.shift != 0 && !alarmDistance_) return {};
    auto points = decimate(xs_, figures_[source.figure], x0, x1, columns);
    // A constant shift moves every point alike, so the shifted line keeps the same points.
    if (source.shift != 0)
        for (auto& p : points) p.y += source.shift * *alarmDistance_;
    return points;
}

std::vector<ChartPoint> DayChart::line(ChartLine which) const { return decimated(which, 0, 0, 0); }

std::optional<double> DayChart::firstFigure(ChartLine which) const {
    const auto source = kSourceOf[static_cast<std::size_t>(which)];
    if (source.shift != 0 && !alarmDistance_) return std::nullopt;
    for (const double v : figures_[source.figure])
        if (!std::isnan(v)) return v + source.shift * alarmDistance_.value_or(0);
    return std::nullopt;
}

std::vector<BlindSpan> DayChart::blindSpans(const std::string& today) const {
    return vantrell::blindSpans(interruptions_, day_, today, xs_.empty() ? 0 : xs_.back());
}

std::optional<SampleRow> DayChart::sampleAt(double x) const {
    const auto it = std::upper_bound(xs_.begin(), xs_.end(), x);
    if (it == xs_.begin()) return std::nullopt;
    const auto i = static_cast<std::size_t>(it - xs_.begin() - 1);
    SampleRow r;
    const int t = static_cast<int>(xs_[i]);
    char at[32];
    std::snprintf(at, sizeof at, " %02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
    r.at = day_ + at;
    for (std::size_t f = 0; f < kSampleFigures.size(); ++f)
        if (!std::isnan(figures_[f][i])) r.*kSampleFigures[f] = figures_[f][i];
    return r;
}

}  // namespace vantrell
