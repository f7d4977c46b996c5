#include "core/charts/day_chart.h"

#include <algorithm>
#include <cstdio>

namespace vantrell {

DayChart::DayChart(std::string day, std::optional<double> alarmDistance)
    : day_(std::move(day)), alarmDistance_(alarmDistance) {}

std::optional<double> DayChart::secondsOfDay(const std::string& at) {
    int h = 0, m = 0, s = 0;
    if (at.size() < 19 || std::sscanf(at.c_str() + 11, "%2d:%2d:%2d", &h, &m, &s) != 3)
        return std::nullopt;
    return h * 3600.0 + m * 60.0 + s;
}

void DayChart::load(const std::vector<SampleRow>& samples, const std::vector<JournalRow>& alarms) {
    samples_.clear();
    xs_.clear();
    for (auto& l : lines_) l.clear();
    alarms_.clear();
    samples_.reserve(samples.size());
    xs_.reserve(samples.size());
    for (auto& l : lines_) l.reserve(samples.size());
    for (const auto& s : samples) append(s);
    for (const auto& a : alarms) addAlarm(a);
    std::sort(alarms_.begin(), alarms_.end(),
              [](const AlarmMark& a, const AlarmMark& b) { return a.x < b.x; });
}

bool DayChart::append(const SampleRow& sample) {
    if (!sample.at.starts_with(day_)) return false;
    const auto x = secondsOfDay(sample.at);
    if (!x || (!xs_.empty() && *x <= xs_.back())) return false;
    add(sample, *x);
    return true;
}

void DayChart::addAlarm(const JournalRow& alarm) {
    if (!alarm.at.starts_with(day_)) return;
    if (const auto x = secondsOfDay(alarm.at)) alarms_.push_back({*x, alarm.at, alarm.text});
}

void DayChart::add(const SampleRow& s, double x) {
    samples_.push_back(s);
    xs_.push_back(x);
    auto put = [&](ChartLine which, const std::optional<double>& v) {
        if (v) lines_[static_cast<std::size_t>(which)].push_back({x, *v});
    };
    put(ChartLine::Price, s.price);
    put(ChartLine::High, s.high);
    put(ChartLine::Low, s.low);
    if (alarmDistance_) {
        if (s.high) put(ChartLine::HighAlarm, *s.high - *alarmDistance_);
        if (s.low) put(ChartLine::LowAlarm, *s.low + *alarmDistance_);
    }
    put(ChartLine::PointValue, s.pointValue);
    put(ChartLine::ZeroLevel, s.zeroLevel);
    put(ChartLine::TotalPl, s.totalPl);
    put(ChartLine::FloatingPl, s.floatingPl);
    put(ChartLine::Online, s.online);
    put(ChartLine::Funds, s.funds);
}

const SampleRow* DayChart::sampleAt(double x) const {
    const auto it = std::upper_bound(xs_.begin(), xs_.end(), x);
    if (it == xs_.begin()) return nullptr;
    return &samples_[static_cast<std::size_t>(it - xs_.begin() - 1)];
}

}  // namespace vantrell
