#include "core/charts/day_chart.h"

#include <algorithm>

namespace vantrell {

std::optional<double> lineFigure(const SampleRow& s, ChartLine line,
                                 std::optional<double> distance) {
    switch (line) {
        case ChartLine::Price:
            return s.price;
        case ChartLine::High:
            return s.high;
        case ChartLine::Low:
            return s.low;
        case ChartLine::HighAlarm:
            return s.high && distance ? std::optional<double>(*s.high - *distance) : std::nullopt;
        case ChartLine::LowAlarm:
            return s.low && distance ? std::optional<double>(*s.low + *distance) : std::nullopt;
        case ChartLine::PointValue:
            return s.pointValue;
        case ChartLine::ZeroLevel:
            return s.zeroLevel;
        case ChartLine::TotalPl:
            return s.totalPl;
        case ChartLine::FloatingPl:
            return s.floatingPl;
        case ChartLine::Online:
            return s.online;
        case ChartLine::Funds:
            return s.funds;
    }
    return std::nullopt;
}

DayChart::DayChart(std::string day, std::optional<double> alarmDistance)
    : day_(std::move(day)), alarmDistance_(alarmDistance) {}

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

void DayChart::load(std::vector<SampleRow> samples, const std::vector<JournalRow>& alarms) {
    // A day of samples a second is 86400 rows: kept where they are, those out of order or of
    // another day squeezed out in place.
    samples_ = std::move(samples);
    xs_.clear();
    for (auto& l : lines_) l.clear();
    xs_.reserve(samples_.size());
    for (auto& l : lines_) l.reserve(samples_.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        if (!samples_[i].at.starts_with(day_)) continue;
        const auto x = secondsOfDay(samples_[i].at);
        if (!x || (!xs_.empty() && *x <= xs_.back())) continue;
        if (kept != i) samples_[kept] = std::move(samples_[i]);
        addPoints(samples_[kept++], *x);
    }
    samples_.resize(kept);
    setAlarms(alarms);
}

void DayChart::setAlarms(const std::vector<JournalRow>& alarms) {
    alarms_.clear();
    for (const auto& a : alarms) {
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
    samples_.push_back(sample);
    addPoints(sample, *x);
    return true;
}

void DayChart::addPoints(const SampleRow& s, double x) {
    xs_.push_back(x);
    for (std::size_t l = 0; l < kChartLines; ++l)
        if (const auto v = lineFigure(s, static_cast<ChartLine>(l), alarmDistance_))
            lines_[l].push_back({x, *v});
}

const SampleRow* DayChart::sampleAt(double x) const {
    const auto it = std::upper_bound(xs_.begin(), xs_.end(), x);
    if (it == xs_.begin()) return nullptr;
    return &samples_[static_cast<std::size_t>(it - xs_.begin() - 1)];
}

}  // namespace vantrell
