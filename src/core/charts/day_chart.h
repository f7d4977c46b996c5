#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/charts/decimate.h"
#include "core/journal/journal_row.h"
#include "core/journal/sample_row.h"

namespace vantrell {

// The lines of the day's charts.
enum class ChartLine : std::size_t {
    Price,
    High,
    Low,
    HighAlarm,  // the day's high less the high/low alarm distance
    LowAlarm,   // the day's low plus that distance
    PointValue,
    ZeroLevel,
    TotalPl,
    FloatingPl,
    Online,
    Funds,
};
inline constexpr std::size_t kChartLines = 11;

// The figure a sample gives the line; the alarm levels need the alarm distance.
std::optional<double> lineFigure(const SampleRow& sample, ChartLine line,
                                 std::optional<double> alarmDistance);

// An alarm of the journal on the time axis.
struct AlarmMark {
    double x = 0;  // seconds since the day's midnight
    std::string at;
    std::string text;
};

// One day of samples as chart lines, x in seconds since the day's midnight. Unknown figures
// leave a line without a point at that minute. Live samples append at the end.
class DayChart {
  public:
    // alarmDistance: the high/low alarm's distance ("dzbjingbao"); empty draws no alarm levels.
    DayChart(std::string day, std::optional<double> alarmDistance);

    const std::string& day() const { return day_; }
    // The day's samples in time order (the others are left out), taken over without a copy.
    void load(std::vector<SampleRow> samples, const std::vector<JournalRow>& alarms);
    // Adds a sample of the day later than the last; false (and nothing added) otherwise.
    bool append(const SampleRow& sample);
    // The marks of these alarms (those of the day) in place of the ones shown.
    void setAlarms(const std::vector<JournalRow>& alarms);
    std::optional<double> alarmDistance() const { return alarmDistance_; }

    const std::vector<ChartPoint>& line(ChartLine which) const {
        return lines_[static_cast<std::size_t>(which)];
    }
    const std::vector<AlarmMark>& alarms() const { return alarms_; }
    const std::vector<SampleRow>& samples() const { return samples_; }
    // The sample of the minute at x (the latest one not after it); null before the first.
    const SampleRow* sampleAt(double x) const;

    // Seconds since midnight of "yyyy-mm-dd hh:nn:ss"; empty for a text of another shape.
    static std::optional<double> secondsOfDay(const std::string& at);

  private:
    void addPoints(const SampleRow& sample, double x);  // xs_ and the lines

    std::string day_;
    std::optional<double> alarmDistance_;
    std::vector<SampleRow> samples_;
    std::vector<double> xs_;
    std::array<std::vector<ChartPoint>, kChartLines> lines_;
    std::vector<AlarmMark> alarms_;
};

}  // namespace vantrell
