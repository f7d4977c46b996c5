#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDate>
#include <QWidget>

#include "core/charts/day_chart.h"
#include "core/charts/day_reader.h"
#include "core/journal/journal_watcher.h"

class QAreaSeries;
class QChart;
class QChartView;
class QDateEdit;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QTabWidget;
class QTimer;
class QValueAxis;

namespace vantrell {

class Logger;
class SettingsStore;

// "走势": the chosen day's samples from the journal as four charts on one time axis (price with
// the day's high, low and the two high/low alarm levels; point value and zero-point level;
// total and customers' floating P&L; customers on line and their funds), the day's alarms as
// marks on the price line, and the minutes the monitor was blind (its interruptions) shaded
// on every chart. Hovering shows an alarm's text or the figures of that minute.
// Each line is decimated to the chart's pixel width; live samples append one point.
class ChartsTab : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        JournalWatcher::Connect connect;
        // The high/low alarm distance ("dzbjingbao"); empty draws no alarm levels.
        std::function<std::optional<double>()> alarmDistance;
    };
    // The charts, top to bottom: price, point value, P&L, customers.
    static constexpr int kChartCount = 4;

    explicit ChartsTab(Options options, QWidget* parent = nullptr);
    ~ChartsTab() override;

    // Shows the day's samples and alarms from the journal, once read (the tab never waits on
    // the database).
    void showDay(const QDate& day);
    QDate day() const;
    // A live sample: appended to the lines when it belongs to the day shown.
    void appendSample(const SampleRow& sample);

    const DayChart& chart() const { return *chart_; }
    QLineSeries* series(ChartLine line) const { return series_[static_cast<std::size_t>(line)]; }
    QScatterSeries* alarmMarks() const { return marks_; }
    // The shaded blind minutes of chart `index`.
    QAreaSeries* blindArea(int index) const { return blind_[static_cast<std::size_t>(index)]; }
    QChartView* view(int index) const { return views_[static_cast<std::size_t>(index)]; }
    // The text the hover shows at x seconds since the day's midnight on chart `index`.
    QString hoverText(int index, double seconds, double pixelSeconds) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildCharts();
    void addBlindArea(QChart* chart, QDateTimeAxis* time, int index);
    void takeRead(DayRead read);
    void showCounts();
    void redrawLines();
    void redrawMarks();
    void redrawBlindSpans();
    void fitTimeAxis();
    void queueAlignment();
    void alignPlotAreas();
    double msOf(double seconds) const;

    Options options_;
    QDateEdit* dayEdit_ = nullptr;
    QLabel* status_ = nullptr;
    std::array<QChartView*, kChartCount> views_{};
    std::array<QDateTimeAxis*, kChartCount> timeAxes_{};
    std::array<QLineSeries*, kChartLines> series_{};
    QScatterSeries* marks_ = nullptr;
    std::array<QAreaSeries*, kChartCount> blind_{};
    std::vector<BlindSpan> blindSpans_;  // as shaded
    std::unique_ptr<DayChart> chart_;
    double dayStartMs_ = 0;
    int columns_ = 0;
    bool alignmentQueued_ = false;
    bool dayRead_ = false;               // the shown day's samples came from the journal
    std::string linesDay_;               // the day whose figures the lines show
    bool reading_ = false;               // from showing a day until the reader answers
    std::unique_ptr<DayReader> reader_;  // last: stopped first
};

// The tab's journal connection (a relative or default file taken in folder; empty: beside
// config.ini) and the alarm distance from the settings.
ChartsTab::Options chartsTabOptions(const SettingsStore& settings,
                                    const std::filesystem::path& folder, Logger& logger);

// Adds "走势" at its place among the window's pages (gui/widgets/window_pages.h). Live samples
// reach it through appendSample().
ChartsTab* installChartsTab(QTabWidget* tabs, ChartsTab::Options options);

}  // namespace vantrell
