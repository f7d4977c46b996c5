#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/charts/blind_spans.h"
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

// One day of samples for the charts, x in seconds since the day's midnight. The figures are
// kept a column each (NaN where unknown), so a day of samples a second is a few flat arrays,
// and a line is decimated straight from them. Unknown figures leave a line without a point at
// that minute. Samples come in time order; live ones append at the end.
class DayChart {
  public:
    // alarmDistance: the high/low alarm's distance ("dzbjingbao"); empty draws no alarm levels.
    DayChart(std::string day, std::optional<double> alarmDistance);

    const std::string& day() const { return day_; }
    // Empty again, for another day; the columns keep their memory.
    void reset(std::string day, std::optional<double> alarmDistance);
    // Adds a sample of the day later than the last; false (and nothing added) otherwise.
    bool append(const SampleRow& sample);
    // The marks of these alarms (those of the day) in place of the ones shown.
    void setAlarms(const std::vector<JournalRow>& alarms);
    std::optional<double> alarmDistance() const { return alarmDistance_; }

    // How many samples, and their times (seconds since midnight), in order.
    std::size_t size() const { return xs_.size(); }
    const std::vector<double>& times() const { return xs_; }
    // Every point of the line.
    std::vector<ChartPoint> line(ChartLine which) const;
    // The line's points worth drawing `columns` pixels wide over [x0, x1) (see decimate).
    std::vector<ChartPoint> decimated(ChartLine which, double x0, double x1, int columns) const;
    // The line's first known figure; empty when it has none.
    std::optional<double> firstFigure(ChartLine which) const;
    const std::vector<AlarmMark>& alarms() const { return alarms_; }
    // The minutes the day's interruptions left the monitor blind (see blindSpans); an episode
    // still open on today ("yyyy-mm-dd") reaches the latest sample's minute.
    std::vector<BlindSpan> blindSpans(const std::string& today) const;
    // The sample of the minute at x (the latest one not after it); empty before the first.
    std::optional<SampleRow> sampleAt(double x) const;

    // Seconds since midnight of "yyyy-mm-dd hh:nn:ss"; empty for a text of another shape.
    static std::optional<double> secondsOfDay(const std::string& at);

  private:
    std::string day_;
    std::optional<double> alarmDistance_;
    std::vector<double> xs_;
    std::array<std::vector<double>, kSampleFigures.size()> figures_;  // kSampleFigures' order
    std::vector<AlarmMark> alarms_;
    std::vector<JournalRow> interruptions_;
};

}  // namespace vantrell
