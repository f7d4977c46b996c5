#include "gui/charts/charts_tab.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <utility>

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/base/text_ops.h"
#include "core/journal/journal_start.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"
#include "gui/base/clock_date.h"
#include "gui/widgets/window_pages.h"

namespace vantrell {
namespace {

struct LineLook {
    ChartLine line;
    const char* name;
    int chart;
    bool rightAxis;
    QColor color;
    Qt::PenStyle style;
};

// Which chart and axis each line goes on, its legend name and pen.
const LineLook kLooks[kChartLines] = {
    {ChartLine::Price, "价格", 0, false, QColor(200, 0, 0), Qt::SolidLine},
    {ChartLine::High, "最高", 0, false, QColor(120, 120, 120), Qt::SolidLine},
    {ChartLine::Low, "最低", 0, false, QColor(120, 120, 120), Qt::SolidLine},
    {ChartLine::HighAlarm, "高点报警位", 0, false, QColor(255, 140, 0), Qt::DashLine},
    {ChartLine::LowAlarm, "低点报警位", 0, false, QColor(0, 150, 200), Qt::DashLine},
    {ChartLine::PointValue, "每点价值", 1, false, QColor(200, 0, 0), Qt::SolidLine},
    {ChartLine::ZeroLevel, "归零点位", 1, true, QColor(0, 0, 200), Qt::SolidLine},
    {ChartLine::TotalPl, "总盈亏", 2, false, QColor(200, 0, 0), Qt::SolidLine},
    {ChartLine::FloatingPl, "客户浮动盈亏", 2, false, QColor(0, 128, 0), Qt::SolidLine},
    {ChartLine::Online, "在线人数", 3, false, QColor(0, 0, 200), Qt::SolidLine},
    {ChartLine::Funds, "客户资金", 3, true, QColor(160, 0, 160), Qt::SolidLine},
};
constexpr const char* kTitles[ChartsTab::kChartCount] = {"价格", "每点价值与归零点位", "盈亏",
                                                         "客户"};
// Between a chart's frame and its title, axes and legend; widened to line the plot areas up.
const QMargins kChartMargins(4, 2, 4, 2);
// A day still being read this long after it was chosen shows empty charts meanwhile.
constexpr int kEmptyAfterMs = 150;
// An alarm mark answers the hover this many pixels either side.
constexpr double kMarkReach = 5;
// The blind minutes: a light red over the whole height of the plot.
const QColor kBlindColor(220, 0, 0, 45);

QString figureText(const std::optional<double>& v) {
    return v ? QString::fromStdString(formatGeneral(std::round(*v * 100) / 100))
             : QStringLiteral("--");
}

QValueAxis* valueAxisOf(QLineSeries* s) {
    for (auto* a : s->attachedAxes())
        if (auto* v = qobject_cast<QValueAxis*>(a)) return v;
    return nullptr;
}

// The lowest and highest figure an axis shows, widened by a margin; a flat line gets a band.
class AxisSpan {
  public:
    void take(double y) { lo_ = std::min(lo_, y), hi_ = std::max(hi_, y); }
    void applyTo(QValueAxis* axis) const {
        double lo = lo_, hi = hi_;
        if (lo > hi) lo = 0, hi = 1;
        const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::fabs(hi) * 0.01);
        axis->setRange(lo - pad, hi + pad);
        // Enough decimals that neighbouring labels differ (at most two: these are prices,
        // points and yuan).
        const double step = (hi - lo + 2 * pad) / std::max(1, axis->tickCount() - 1);
        const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 0, 2);
        axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    }

  private:
    double lo_ = std::numeric_limits<double>::infinity();
    double hi_ = -std::numeric_limits<double>::infinity();
};

// Fits each value axis of the chart to the points of its lines.
void fitValueAxes(QChart* chart) {
    for (auto* axis : chart->axes(Qt::Vertical)) {
        if (!axis->isVisible()) continue;  // the blind band's own 0..1
        AxisSpan span;
        for (auto* s : chart->series()) {
            auto* line = qobject_cast<QLineSeries*>(s);
            if (!line || qobject_cast<QScatterSeries*>(s) || valueAxisOf(line) != axis) continue;
            for (const QPointF& p : line->points()) span.take(p.y());
        }
        span.applyTo(static_cast<QValueAxis*>(axis));
    }
}

}  // namespace

ChartsTab::ChartsTab(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("日期:")));
    dayEdit_ = new QDateEdit;
    dayEdit_->setObjectName("chartsDay");
    dayEdit_->setCalendarPopup(true);
    dayEdit_->setDisplayFormat("yyyy-MM-dd");
    bar->addWidget(dayEdit_);
    status_ = new QLabel;
    status_->setObjectName("chartsStatus");
    bar->addWidget(status_, 1);
    layout->addLayout(bar);
    buildCharts();
    for (auto* v : views_) layout->addWidget(v, 1);

    const QDate today = clockToday();
    chart_ = std::make_unique<DayChart>(today.toString("yyyy-MM-dd").toStdString(), std::nullopt);
    dayEdit_->setDate(today);
    connect(dayEdit_, &QDateEdit::dateChanged, this, &ChartsTab::showDay);
    reader_ = std::make_unique<DayReader>(options_.connect, [this](DayRead read) {
        auto taken = std::make_shared<DayRead>(std::move(read));
        QMetaObject::invokeMethod(
            this, [this, taken] { takeRead(std::move(*taken)); }, Qt::QueuedConnection);
    });
    // Shown once the event loop runs, so that opening the window waits for no database.
    QTimer::singleShot(0, this, [this] { showDay(dayEdit_->date()); });
}

ChartsTab::~ChartsTab() = default;

// Under the lines, on an axis of its own from 0 to 1 that is never shown: the band fills the
// plot's height whatever the figures' range. Only the price chart names it in its legend.
void ChartsTab::addBlindArea(QChart* chart, QDateTimeAxis* time, int index) {
    auto* edge = new QLineSeries;
    auto* area = new QAreaSeries(edge);
    edge->setParent(area);  // an area series does not own its line
    area->setName(QStringLiteral("监控中断"));
    area->setColor(kBlindColor);
    area->setPen(Qt::NoPen);
    chart->addSeries(area);
    area->attachAxis(time);
    auto* band = new QValueAxis;
    band->setRange(0, 1);
    band->setVisible(false);
    chart->addAxis(band, Qt::AlignRight);
    area->attachAxis(band);
    if (index != 0)
        for (auto* marker : chart->legend()->markers(area)) marker->setVisible(false);
    blind_[static_cast<std::size_t>(index)] = area;
}

void ChartsTab::buildCharts() {
    for (int i = 0; i < kChartCount; ++i) {
        auto* chart = new QChart;
        chart->setTitle(QString::fromUtf8(kTitles[i]));
        chart->setMargins(kChartMargins);
        chart->legend()->setAlignment(Qt::AlignRight);
        auto* time = new QDateTimeAxis;
        time->setFormat("hh:mm");
        time->setTickCount(13);
        time->setLabelsVisible(i == 3);  // one shared axis: labelled under the last chart
        chart->addAxis(time, Qt::AlignBottom);
        timeAxes_[i] = time;
        auto* left = new QValueAxis;
        left->setLabelFormat("%.0f");
        chart->addAxis(left, Qt::AlignLeft);
        addBlindArea(chart, time, i);
        QValueAxis* right = nullptr;
        for (const auto& look : kLooks) {
            if (look.chart != i) continue;
            auto* s = new QLineSeries;
            s->setName(QString::fromUtf8(look.name));
            QPen pen(look.color);
            pen.setStyle(look.style);
            pen.setWidth(1);  // a thin pen takes the raster engine's fast path
            s->setPen(pen);
            chart->addSeries(s);
            s->attachAxis(time);
            if (look.rightAxis && !right) {
                right = new QValueAxis;
                right->setLabelFormat("%.0f");
                chart->addAxis(right, Qt::AlignRight);
            }
            s->attachAxis(look.rightAxis ? right : left);
            series_[static_cast<std::size_t>(look.line)] = s;
        }
        // Axis labels and legends change the plot area: the four are lined up again after.
        connect(chart, &QChart::geometryChanged, this, &ChartsTab::queueAlignment);
        for (auto* axis : chart->axes(Qt::Vertical))
            connect(static_cast<QValueAxis*>(axis), &QValueAxis::rangeChanged, this,
                    &ChartsTab::queueAlignment);
        auto* view = new QChartView(chart);
        view->setObjectName(QString("chart%1").arg(i));
        view->setRenderHint(QPainter::Antialiasing, false);
        view->setMinimumHeight(120);
        view->viewport()->installEventFilter(this);
        views_[i] = view;
    }
    marks_ = new QScatterSeries;
    marks_->setName(QStringLiteral("报警"));
    marks_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    marks_->setMarkerSize(8);
    marks_->setColor(QColor(255, 0, 0));
    marks_->setBorderColor(QColor(120, 0, 0));
    QChart* price = views_[0]->chart();
    price->addSeries(marks_);
    marks_->attachAxis(timeAxes_[0]);
    marks_->attachAxis(valueAxisOf(series(ChartLine::Price)));
    connect(price, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        // Redecimate when the width changes noticeably, not for every pixel of axis labels.
        const int columns = static_cast<int>(area.width());
        if (columns > 0 && std::abs(columns - columns_) > std::max(8, columns_ / 10)) {
            columns_ = columns;
            redrawLines();
        }
    });
}

QDate ChartsTab::day() const { return dayEdit_->date(); }

double ChartsTab::msOf(double seconds) const { return dayStartMs_ + seconds * 1000; }

void ChartsTab::showDay(const QDate& day) {
    if (dayEdit_->date() != day) {
        dayEdit_->setDate(day);  // comes back here through dateChanged
        return;
    }
    const std::string dayText = day.toString("yyyy-MM-dd").toStdString();
    reader_->recycle(std::exchange(
        chart_, std::make_unique<DayChart>(
                    dayText, options_.alarmDistance ? options_.alarmDistance() : std::nullopt)));
    dayStartMs_ = static_cast<double>(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
    dayRead_ = false;
    reading_ = true;
    status_->setText(QStringLiteral("读取中..."));
    // The lines of the day shown before stay a moment: a day read quickly replaces them at
    // once (emptied and redrawn, four charts lay out twice); a slow read empties them first,
    // so no other day's lines stand under this date.
    QTimer::singleShot(kEmptyAfterMs, this, [this, day = chart_->day()] {
        if (!reading_ || chart_->day() != day) return;
        redrawLines();
        redrawMarks();
    });
    reader_->readDay(dayText, chart_->alarmDistance());
}

void ChartsTab::takeRead(DayRead read) {
    if (read.day != chart_->day()) return;  // for a day no longer shown
    reading_ = false;
    queueAlignment();
    if (!read.error.empty()) {
        status_->setText(QStringLiteral("无法读取报警记录:") + QString::fromStdString(read.error));
        if (linesDay_ != chart_->day()) {  // this day's live samples, not the last day's lines
            redrawLines();
            redrawMarks();
        }
        return;
    }
    const bool wholeDay = read.chart != nullptr;
    if (wholeDay) {
        // Live samples taken while the day was read that the journal did not have yet.
        for (const double x : chart_->times())
            if (read.chart->times().empty() || x > read.chart->times().back())
                read.chart->append(*chart_->sampleAt(x));
        reader_->recycle(std::exchange(chart_, std::move(read.chart)));
        dayRead_ = true;
    }
    chart_->setAlarms(read.alarms);
    showCounts();
    if (wholeDay) redrawLines();
    redrawMarks();
}

void ChartsTab::showCounts() {
    status_->setText(
        QStringLiteral("%1个采样,%2条报警").arg(chart_->size()).arg(chart_->alarms().size()));
}

void ChartsTab::redrawLines() {
    linesDay_ = chart_->day();
    const auto& times = chart_->times();
    const double to = times.empty() ? 86400 : times.back() + 60;
    const int columns = columns_ > 0 ? columns_ : 1000;
    std::array<QList<QPointF>, kChartLines> points;
    std::map<QValueAxis*, AxisSpan> spans;
    for (std::size_t l = 0; l < kChartLines; ++l) {
        const auto kept = chart_->decimated(static_cast<ChartLine>(l), 0, to, columns);
        AxisSpan& span = spans[valueAxisOf(series_[l])];
        points[l].reserve(static_cast<qsizetype>(kept.size()));
        for (const auto& p : kept) {
            points[l].append(QPointF(msOf(p.x), p.y));
            span.take(p.y);
        }
    }
    // A line lays out its whole path again whenever its points or an axis change: so the axes
    // are set while the lines are empty, and each line then takes its points once.
    for (auto* s : series_) s->clear();
    fitTimeAxis();
    for (const auto& [axis, span] : spans) span.applyTo(axis);
    for (std::size_t l = 0; l < kChartLines; ++l) series_[l]->replace(points[l]);
}

void ChartsTab::redrawMarks() {
    QList<QPointF> points;
    // On the price of the alarm's minute; before the first price, on the first one.
    const double firstPrice = chart_->firstFigure(ChartLine::Price).value_or(0);
    for (const auto& m : chart_->alarms()) {
        const auto s = chart_->sampleAt(m.x);
        points.append(QPointF(msOf(m.x), s && s->price ? *s->price : firstPrice));
    }
    marks_->replace(points);
    redrawBlindSpans();
}

void ChartsTab::redrawBlindSpans() {
    auto spans = chart_->blindSpans(clockToday().toString("yyyy-MM-dd").toStdString());
    if (spans.empty() && blindSpans_.empty()) return;
    blindSpans_ = std::move(spans);
    QList<QPointF> edge;
    for (const auto& s : blindSpans_)
        edge << QPointF(msOf(s.from), 0) << QPointF(msOf(s.from), 1) << QPointF(msOf(s.to), 1)
             << QPointF(msOf(s.to), 0);
    for (auto* area : blind_) area->upperSeries()->replace(edge);
}

void ChartsTab::fitTimeAxis() {
    // From the hour of the first sample or alarm to the hour after the last one.
    double first = 86400, last = 0;
    if (const auto& times = chart_->times(); !times.empty())
        first = times.front(), last = times.back();
    for (const auto& m : chart_->alarms()) first = std::min(first, m.x), last = std::max(last, m.x);
    if (first > last) first = 0, last = 86400;
    const double from = std::floor(first / 3600) * 3600;
    const double to = std::min(86400.0, std::max(from + 3600, std::ceil((last + 1) / 3600) * 3600));
    const QDateTime a = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msOf(from)));
    const QDateTime b = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msOf(to)));
    const int hours = static_cast<int>((to - from) / 3600);
    for (auto* axis : timeAxes_) {
        axis->setRange(a, b);
        axis->setTickCount(hours <= 12 ? hours + 1 : hours / 2 + 1);
    }
}

void ChartsTab::queueAlignment() {
    if (alignmentQueued_) return;
    alignmentQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        alignmentQueued_ = false;
        alignPlotAreas();
    });
}

void ChartsTab::alignPlotAreas() {
    // Each chart fits its plot area between its own axis labels and legend, so on its own the
    // same minute would sit at a different x on each chart. Each chart's margins take up what
    // its plot area has more than the narrowest one: labels and legends keep their widths, so a
    // plot area moves by what its margins change. That holds only for charts laid out at the
    // same width, which a hidden tab's are not (they stand at their minimum size): the tab
    // lines them up when it is shown.
    // Nor while a day is read: its empty charts' labels would move the margins twice, and each
    // move lays every line out again.
    if (!isVisible() || reading_) return;
    const double width = views_[0]->chart()->size().width();
    for (auto* view : views_)
        if (std::abs(view->chart()->size().width() - width) > 0.5) return;
    std::array<QRectF, kChartCount> natural;  // the plot areas with the base margins
    double left = 0, right = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < views_.size(); ++i) {
        QChart* chart = views_[i]->chart();
        chart->layout()->activate();
        const QMargins m = chart->margins();
        natural[i] = chart->plotArea().adjusted(kChartMargins.left() - m.left(), 0,
                                                m.right() - kChartMargins.right(), 0);
        left = std::max(left, natural[i].left());
        right = std::min(right, natural[i].right());
    }
    if (right <= left) return;
    // A margin never takes more than a quarter of the chart, whatever the labels claim.
    auto extra = [width](double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, width / 4)));
    };
    for (std::size_t i = 0; i < views_.size(); ++i) {
        QMargins m = kChartMargins;
        m.setLeft(m.left() + extra(left - natural[i].left()));
        m.setRight(m.right() + extra(natural[i].right() - right));
        // Laid out again only where the margins change: each layout redraws the chart's lines.
        if (views_[i]->chart()->margins() != m) views_[i]->chart()->setMargins(m);
    }
}

void ChartsTab::appendSample(const SampleRow& sample) {
    if (!chart_->append(sample)) return;
    showCounts();
    // The day's alarms so far, written by the journal's thread meanwhile; the whole day when
    // it could not be read before (the journal was down). A read under way brings both.
    if (!reading_) {
        if (dayRead_)
            reader_->readAlarms(chart_->day());
        else
            reader_->readDay(chart_->day(), chart_->alarmDistance());
    }
    // Lines still showing the day before wait for the read, which draws this sample too.
    if (linesDay_ != chart_->day()) return;
    const double ms = msOf(chart_->times().back());
    for (std::size_t l = 0; l < kChartLines; ++l)
        if (const auto v = lineFigure(sample, static_cast<ChartLine>(l), chart_->alarmDistance()))
            series_[l]->append(ms, *v);
    for (auto* v : views_) fitValueAxes(v->chart());
    fitTimeAxis();
    redrawBlindSpans();  // an open interruption reaches the new minute
}

QString ChartsTab::hoverText(int index, double seconds, double pixelSeconds) const {
    QStringList alarms;
    for (const auto& m : chart_->alarms())
        if (std::fabs(m.x - seconds) <= kMarkReach * pixelSeconds)
            alarms << QString::fromStdString(m.at.substr(11) + " " + m.text);
    if (!alarms.isEmpty()) return alarms.join('\n');
    const auto s = chart_->sampleAt(seconds);
    if (!s) return {};
    QStringList lines{QString::fromStdString(s->at.substr(11, 5))};
    const auto distance = chart_->alarmDistance();
    for (const auto& look : kLooks)
        if (look.chart == index)
            lines << QString::fromUtf8(look.name) + ": " +
                         figureText(lineFigure(*s, look.line, distance));
    // The figures of a blind minute are the last ones seen: the hover says why.
    for (const auto& b : blindSpans_)
        if (seconds >= b.from && seconds < b.to) lines << QString::fromStdString(b.text);
    return lines.join('\n');
}

void ChartsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    queueAlignment();
}

bool ChartsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::eventFilter(watched, event);
    for (int i = 0; i < kChartCount; ++i) {
        QChartView* view = views_[static_cast<std::size_t>(i)];
        if (view->viewport() != watched) continue;
        auto* help = static_cast<QHelpEvent*>(event);
        QChart* chart = view->chart();
        const QPointF inChart = chart->mapFromScene(view->mapToScene(help->pos()));
        if (!chart->plotArea().contains(inChart)) {
            QToolTip::hideText();
            return true;
        }
        auto* anchor = series_[static_cast<std::size_t>(kLooks[0].line)];
        for (const auto& look : kLooks)
            if (look.chart == i) {
                anchor = series_[static_cast<std::size_t>(look.line)];
                break;
            }
        const double ms = chart->mapToValue(inChart, anchor).x();
        const auto* axis = timeAxes_[static_cast<std::size_t>(i)];
        const double pixelSeconds =
            (axis->max().toMSecsSinceEpoch() - axis->min().toMSecsSinceEpoch()) / 1000.0 /
            std::max(1.0, chart->plotArea().width());
        const QString text = hoverText(i, (ms - dayStartMs_) / 1000, pixelSeconds);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, view);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

ChartsTab::Options chartsTabOptions(const SettingsStore& settings,
                                    const std::filesystem::path& folder, Logger& logger) {
    ChartsTab::Options options;
    options.connect = journalConnector(settings, {std::nullopt, folder}, logger);
    options.alarmDistance = [&settings] {
        return tryNumber(settings.get(setting::kHighLowAlarmDistance));
    };
    return options;
}

ChartsTab* installChartsTab(QTabWidget* tabs, ChartsTab::Options options) {
    auto* tab = new ChartsTab(std::move(options));
    insertWindowPage(tabs, WindowPage::Charts, tab);
    return tab;
}

}  // namespace vantrell
