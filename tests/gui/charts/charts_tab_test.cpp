/*
 * Tests ChartsTab, the "走势" page that draws one trading day of journal samples and alarms on four
 * charts. init fixes the clock at 2024-03-01 09:30 and fills a SQLite journal. The journal holds
 * one sample of the previous day, three samples from 09:00 to 09:02 and one alarm for each of the
 * two days. init then opens a tab whose connect option opens that journal and whose alarm distance
 * is 5. The slots check series contents, hover text, live appends, day switching, x alignment
 * across the charts, a journal that hangs or throws, tab placement and interruption shading.
 * cleanup destroys the tab before the directory that holds its journal, then clears the clock.
 */
#include "gui/charts/charts_tab.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include <QAreaSeries>
#include <QChartView>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTest>

#include "core/base/clock.h"
#include "core/journal/sqlite_store.h"
#include "gui/widgets/window_pages.h"
#include "support/temp_dir.h"

using namespace vantrell;

namespace {

// Every sample gets 12 online; fields left unset keep SampleRow's defaults, and the tests expect
// the Funds line to stay empty for such rows.
SampleRow sample(const char* at, double price, double high, double low) {
    SampleRow r;
    r.at = at;
    r.price = price;
    r.high = high;
    r.low = low;
    r.online = 12;
    return r;
}

// A "gaodian" alarm whose last time equals its first.
JournalRow alarm(const char* at, const char* text) {
    JournalRow r;
    r.at = at;
    r.lastAt = at;
    r.kind = "gaodian";
    r.text = text;
    return r;
}

// Epoch milliseconds of a local time, the x unit the series use; for example "2024-03-01 09:00:00"
// is the x of the first sample of the day.
double msAt(const char* at) {
    return static_cast<double>(
        QDateTime::fromString(QString::fromUtf8(at), "yyyy-MM-dd hh:mm:ss").toMSecsSinceEpoch());
}

}  // namespace

class ChartsTabTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void todaysSamplesAndAlarmsAreShown();
    void hoverShowsTheMinutesFiguresOrTheAlarm_data();
    void hoverShowsTheMinutesFiguresOrTheAlarm();
    void liveSamplesOfTheShownDayAppendOnePoint();
    void aMinuteSitsAtOneXOnEveryChart();
    void aTabNotShownKeepsItsChartsAndLinesThemUpWhenShown();
    void anotherDayIsReadFromTheJournal();
    void aJournalThatHangsOrFailsNeverHoldsTheTab();
    void installedAfterTheMonitorPage();
    void interruptionsShadeTheirBlindMinutesOnEveryChart();

  private:
    // Each connect opens a fresh SqliteStore on the test's journal file; the alarm distance is 5
    // points.
    ChartsTab::Options options() {
        ChartsTab::Options o;
        o.connect = [this]() -> std::unique_ptr<JournalStore> {
            return std::make_unique<SqliteStore>(file_);
        };
        o.alarmDistance = [] { return std::optional<double>(5); };
        return o;
    }

    // 09:30 on 2024-03-01 is "today", so the tab opens on that day.
    FixedClock clock_{{2024, 3, 1, 9, 30, 0}};
    std::unique_ptr<testing::TempDir> dir_;
    std::filesystem::path file_;
    std::unique_ptr<ChartsTab> tab_;
};

void ChartsTabTest::init() {
    Clock::setInstance(&clock_);
    dir_ = std::make_unique<testing::TempDir>("charts-tab");
    file_ = dir_->path() / "journal.sqlite";
    SqliteStore s(file_);
    s.putSample(sample("2024-02-29 15:00:00", 3800, 3810, 3790));
    s.putSample(sample("2024-03-01 09:00:00", 3895, 3910, 3870));
    s.putSample(sample("2024-03-01 09:01:00", 3900, 3910, 3870));
    s.putSample(sample("2024-03-01 09:02:00", 3906, 3910, 3870));
    s.insert(alarm("2024-03-01 09:02:00", "接近最高价3910"));
    s.insert(alarm("2024-02-29 15:00:00", "前一天的报警"));
    tab_ = std::make_unique<ChartsTab>(options());
    tab_->resize(1000, 800);
    tab_->show();
    // The tab does not hold the day's samples as soon as it is constructed, so the test waits up
    // to 3 s for them.
    QVERIFY(QTest::qWaitFor([&] { return tab_->chart().size() > 0; }, 3000));
}

void ChartsTabTest::cleanup() {
    // The tab goes first, so it is gone before the directory holding its journal file is removed.
    tab_.reset();
    dir_.reset();
    Clock::setInstance(nullptr);
}

void ChartsTabTest::todaysSamplesAndAlarmsAreShown() {
    QCOMPARE(tab_->day(), QDate(2024, 3, 1));
    QLineSeries* price = tab_->series(ChartLine::Price);
    QCOMPARE(price->count(), 3);
    QCOMPARE(price->at(0), QPointF(msAt("2024-03-01 09:00:00"), 3895));
    QCOMPARE(price->at(2).y(), 3906.0);
    // The alarm lines sit the distance inside the extremes: 3910 - 5 = 3905 and 3870 + 5 = 3875.
    QCOMPARE(tab_->series(ChartLine::HighAlarm)->at(0).y(), 3905.0);
    QCOMPARE(tab_->series(ChartLine::LowAlarm)->at(0).y(), 3875.0);
    QCOMPARE(tab_->series(ChartLine::Online)->count(), 3);
    QCOMPARE(tab_->series(ChartLine::Funds)->count(), 0);  // never known that day

    QScatterSeries* marks = tab_->alarmMarks();
    // Only the 09:02 alarm belongs to the shown day; its mark sits at that minute's price, 3906.
    QCOMPARE(marks->count(), 1);
    QCOMPARE(marks->at(0), QPointF(msAt("2024-03-01 09:02:00"), 3906));
    QCOMPARE(tab_->findChild<QLabel*>("chartsStatus")->text(), QStringLiteral("3个采样,1条报警"));
}

// The x of a minute on each chart is the x it has on the price chart.
void checkLinedUp(const ChartsTab& tab, const char* step) {
    // Gives layout time to settle before any pixel positions are read.
    QTest::qWait(100);
    const ChartLine lineOf[4] = {ChartLine::Price, ChartLine::PointValue, ChartLine::TotalPl,
                                 ChartLine::Online};
    // Maps a minute's x to a pixel x in the given chart's view, using that chart's own series for
    // the axis mapping.
    auto xOn = [&](int chart, const char* at) {
        QLineSeries* s = tab.series(lineOf[chart]);
        return tab.view(chart)->chart()->mapToPosition(QPointF(msAt(at), 0), s).x();
    };
    // Charts 1 to 3 are compared against chart 0 at the first and last minute of the day, within
    // one pixel.
    for (const char* at : {"2024-03-01 09:00:00", "2024-03-01 09:02:00"})
        for (int chart = 1; chart < 4; ++chart)
            QVERIFY2(std::abs(xOn(chart, at) - xOn(0, at)) < 1,
                     qPrintable(QString("%1: chart %2 at %3").arg(step).arg(chart).arg(at)));
}

// Funds and P/L grow with the minute to widen the axis labels; for example minute 3 gives
// 370370367 funds and -296296296 P/L.
SampleRow wideSample(int minute) {
    auto r = sample(qPrintable(QString("2024-03-01 09:%1:00").arg(minute, 2, 10, QChar('0'))), 3907,
                    3910, 3870);
    r.funds = 123456789.0 * minute;
    r.totalPl = -98765432.0 * minute;
    return r;
}

void ChartsTabTest::aMinuteSitsAtOneXOnEveryChart() {
    // The charts' axis labels and legends differ in width; their plot areas still line up,
    // also once an axis gets wider labels and after the window is resized.
    checkLinedUp(*tab_, "opened");
    tab_->appendSample(wideSample(3));
    checkLinedUp(*tab_, "wider labels");
    tab_->resize(1500, 800);
    checkLinedUp(*tab_, "resized");
}

void ChartsTabTest::aTabNotShownKeepsItsChartsAndLinesThemUpWhenShown() {
    // As in the window: "走势" behind another page, its charts never laid out at their width.
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("监控"));
    auto* tab = new ChartsTab(options());
    tabs.addTab(tab, QStringLiteral("走势"));
    tabs.resize(1000, 800);
    tabs.show();
    QVERIFY(QTest::qWaitFor([&] { return tab->chart().size() > 0; }, 3000));
    // Adds 27 samples while the page is hidden, each with wider figures than the one before.
    for (int minute = 3; minute < 30; ++minute) {
        tab->appendSample(wideSample(minute));
        QTest::qWait(10);
    }
    QCOMPARE(tabs.size(), QSize(1000, 800));
    // While hidden, each chart's left plus right margin must stay under 100 px.
    for (int i = 0; i < 4; ++i) {
        const QMargins m = tab->view(i)->chart()->margins();
        QVERIFY2(m.left() + m.right() < 100, qPrintable(QString("chart %1").arg(i)));
    }
    tabs.setCurrentWidget(tab);
    checkLinedUp(*tab, "shown");
}

// seconds is the time of day. 09:01:30 on the price chart shows the 09:01 sample with both alarm
// levels. 09:00:10 on the customers chart shows "--" for the unset funds. 09:02:03 on chart 1 lies
// near the alarm mark and shows its time and text. 08:00 comes before any sample and gives empty
// text.
void ChartsTabTest::hoverShowsTheMinutesFiguresOrTheAlarm_data() {
    QTest::addColumn<int>("chart");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("price chart mid-minute")
        << 0 << 9 * 3600.0 + 90
        << "09:01\n价格: 3900\n最高: 3910\n最低: 3870\n高点报警位: 3905\n低点报警位: 3875";
    QTest::newRow("customers chart") << 3 << 9 * 3600.0 + 10 << "09:00\n在线人数: 12\n客户资金: --";
    QTest::newRow("near the alarm mark") << 1 << 9 * 3600.0 + 120 + 3 << "09:02:00 接近最高价3910";
    QTest::newRow("before the first sample") << 0 << 8 * 3600.0 << "";
}

void ChartsTabTest::hoverShowsTheMinutesFiguresOrTheAlarm() {
    QFETCH(int, chart);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(tab_->hoverText(chart, seconds, 1), text);
}

void ChartsTabTest::aJournalThatHangsOrFailsNeverHoldsTheTab() {
    // A journal server that does not answer, then refuses, then comes back.
    std::promise<void> answer;
    // Unlike a std::future, a shared_future can be copied into the connect lambda.
    const std::shared_future<void> answered = answer.get_future().share();
    std::atomic<int> connects{0};
    std::atomic<bool> refuse{true};
    ChartsTab::Options o = options();
    o.connect = [this, answered, &connects, &refuse]() -> std::unique_ptr<JournalStore> {
        ++connects;
        // Each connect blocks until answer is set or 5 s pass, then throws for as long as refuse
        // is true.
        answered.wait_for(std::chrono::seconds(5));
        if (refuse) throw JournalError("无法连接报警记录服务器 db:5432: timeout expired");
        return std::make_unique<SqliteStore>(file_);
    };
    ChartsTab tab(o);
    tab.show();
    auto* status = tab.findChild<QLabel*>("chartsStatus");
    // The first read is still hanging here, yet the tab takes a live sample, draws one point and
    // counts it in the status.
    QVERIFY(QTest::qWaitFor([&] { return connects == 1; }, 3000));
    QCOMPARE(status->text(), QStringLiteral("读取中..."));  // the window went on meanwhile
    tab.appendSample(sample("2024-03-01 09:05:00", 3920, 3920, 3870));
    QVERIFY(QTest::qWaitFor([&] { return tab.series(ChartLine::Price)->count() == 1; }, 3000));
    QCOMPARE(status->text(), QStringLiteral("1个采样,0条报警"));

    answer.set_value();
    // Once released, the thrown JournalError shows in the status, prefixed, with its message text.
    QVERIFY(QTest::qWaitFor([&] { return status->text().startsWith("无法读取报警记录:"); }, 3000));
    QVERIFY(status->text().contains("db:5432"));

    // Back: the next live sample brings the day in, the live ones kept.
    refuse = false;
    tab.appendSample(sample("2024-03-01 09:06:00", 3921, 3921, 3870));
    // The next live sample triggers a fresh read: the day's 3 journal samples plus the 2 live ones
    // give 5, along with the day's one alarm.
    QVERIFY(QTest::qWaitFor([&] { return tab.chart().size() == 5; }, 3000));
    QCOMPARE(tab.series(ChartLine::Price)->count(), 5);
    QCOMPARE(tab.alarmMarks()->count(), 1);
    QCOMPARE(status->text(), QStringLiteral("5个采样,1条报警"));
}

void ChartsTabTest::liveSamplesOfTheShownDayAppendOnePoint() {
    tab_->appendSample(sample("2024-03-01 09:03:00", 3912, 3912, 3870));
    // A sample dated 03-02 is not the shown day and is dropped, so the count stays at 4.
    tab_->appendSample(sample("2024-03-02 00:00:00", 1, 1, 1));  // not the day shown
    QCOMPARE(tab_->series(ChartLine::Price)->count(), 4);
    QCOMPARE(tab_->series(ChartLine::Price)->at(3), QPointF(msAt("2024-03-01 09:03:00"), 3912));
    // The high alarm line follows the running high: 3912 - 5 = 3907.
    QCOMPARE(tab_->series(ChartLine::HighAlarm)->at(3).y(), 3907.0);
}

void ChartsTabTest::anotherDayIsReadFromTheJournal() {
    // Changing the date makes the tab read that day from the journal: 02-29 has one sample at 3800
    // and one alarm.
    tab_->findChild<QDateEdit*>("chartsDay")->setDate(QDate(2024, 2, 29));
    QVERIFY(QTest::qWaitFor([&] { return tab_->series(ChartLine::Price)->count() == 1; }, 3000));
    QCOMPARE(tab_->series(ChartLine::Price)->at(0).y(), 3800.0);
    QCOMPARE(tab_->alarmMarks()->count(), 1);
}

void ChartsTabTest::installedAfterTheMonitorPage() {
    QTabWidget tabs;
    for (const WindowPage page :
         {WindowPage::Login, WindowPage::Settings, WindowPage::Monitor, WindowPage::Log})
        insertWindowPage(&tabs, page, new QWidget);
    // With four pages already in place, the tab text at index 3 shows "走势" went in right after the
    // Monitor page.
    ChartsTab* tab = installChartsTab(&tabs, options());
    QCOMPARE(tabs.tabText(3), QStringLiteral("走势"));
    // The installed tab reads today's three samples.
    QVERIFY(QTest::qWaitFor([&] { return tab->chart().size() == 3; }, 3000));
}

// A recovered interruption shades its minutes; one still open reaches the latest sample's
// minute and follows the live samples.
void ChartsTabTest::interruptionsShadeTheirBlindMinutesOnEveryChart() {
    const QString recoveredText = QStringLiteral("监控中断:客户资金采集失败 HTTP 500");
    {
        // Two interruption alarms: one that recovered at 09:01:10, and one whose last time equals
        // its start and so is still open.
        SqliteStore s(file_);
        JournalRow recovered = alarm("2024-03-01 09:00:30", qPrintable(recoveredText));
        recovered.kind = "zhongduan";
        recovered.lastAt = "2024-03-01 09:01:10";
        s.insert(recovered);
        JournalRow open = alarm("2024-03-01 09:02:20", "监控中断:会话已过期，请重新登录");
        open.kind = "zhongduan";
        s.insert(open);
    }
    // Turns each pair of edge times (start, end) into four area points: (start,0), (start,1),
    // (end,1), (end,0).
    const auto band = [](std::initializer_list<const char*> edges) {
        QList<QPointF> points;
        for (auto e = edges.begin(); e != edges.end(); e += 2)
            points << QPointF(msAt(*e), 0) << QPointF(msAt(*e), 1) << QPointF(msAt(e[1]), 1)
                   << QPointF(msAt(e[1]), 0);
        return points;
    };
    struct Step {
        const char* sample;  // a live sample, which also reads the day's alarms again
        QList<QPointF> shaded;
    };
    // The recovered interruption, 09:00:30 to 09:01:10, shades whole minutes from 09:00 to 09:02.
    // The open one, from 09:02:20, shades from 09:02 to one minute past the latest sample: 09:04
    // after the 09:03 sample and 09:08 after the 09:07 one.
    const Step steps[] = {
        {"2024-03-01 09:03:00", band({"2024-03-01 09:00:00", "2024-03-01 09:02:00",
                                      "2024-03-01 09:02:00", "2024-03-01 09:04:00"})},
        {"2024-03-01 09:07:00", band({"2024-03-01 09:00:00", "2024-03-01 09:02:00",
                                      "2024-03-01 09:02:00", "2024-03-01 09:08:00"})},
    };
    for (const auto& step : steps) {
        tab_->appendSample(sample(step.sample, 3900, 3910, 3870));
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return tab_->blindArea(0)->upperSeries()->points() == step.shaded; }, 3000),
            step.sample);
        // Every other chart carries the same shading as the price chart.
        for (int chart = 1; chart < ChartsTab::kChartCount; ++chart)
            QCOMPARE(tab_->blindArea(chart)->upperSeries()->points(), step.shaded);
    }
    // 09:01:30 falls inside the recovered interruption and its hover shows the interruption's
    // text; 09:02:30 lies outside it.
    QVERIFY(tab_->hoverText(1, 9 * 3600 + 90, 1).contains(recoveredText));
    QVERIFY(!tab_->hoverText(1, 9 * 3600 + 150, 1).contains(recoveredText));
}

QTEST_MAIN(ChartsTabTest)
#include "charts_tab_test.moc"
