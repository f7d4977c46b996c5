// A trading day played on the simulated back office, its clock and the window's stepped together,
// and "走势" afterwards: the window's own sampler and journal fill the charts.
//
//   e2e_gui_charts_day_test [--screenshot FILE.png] [--steps N] [Qt Test options]
//
// The day runs from 09:00 in steps of five minutes (12 steps by default, 72 for 09:00-15:00): the
// price runs up to the day's high and into the high alarm, falls back, a customer deposits
// 200000 and a burst of customers logs in. With --screenshot the page is saved as PNG.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/clock.h"
#include "core/base/text_ops.h"
#include "core/monitor/monitor_model.h"
#include "core/runtime/monitor_runtime.h"
#include "core/samples/sample_writer.h"
#include "e2e/window/e2e_support.h"
#include "e2e/window/window_e2e_fixture.h"
#include "gui/base/message_box.h"
#include "gui/charts/charts_tab.h"
#include "sim_clock.h"
#include "support/recording_sound_player.h"
#include "support/window_process.h"

using namespace vantrell;

namespace {

QString screenshotFile;
int steps = 12;
constexpr int kStepSeconds = 300;
constexpr double kAlarmDistance = 5;
constexpr double kDeposit = 200000;
constexpr int kLogins = 8;

// The window's clock for this day: the calendar moves only when the script steps it, while the
// monotonic time runs on (the workers' pauses and time-outs need it).
class SteppedClock : public Clock {
  public:
    explicit SteppedClock(LocalDateTime t) : t_(t) {}
    LocalDateTime now() const override {
        std::lock_guard lock(mutex_);
        return t_;
    }
    std::int64_t steadyMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void step(int seconds) {
        std::lock_guard lock(mutex_);
        t_ = sim::addSeconds(t_, seconds);
    }

  private:
    mutable std::mutex mutex_;
    LocalDateTime t_;
};

// The price at step k of n: up to 3950 by 40 % of the day, then down to about 3910, wobbling.
double priceAt(int k, int n) {
    const int peak = std::max(1, n * 2 / 5);
    if (k <= peak) return std::round(3880 + 70 * std::sin(M_PI / 2 * k / peak));
    return std::round(3950 - 40.0 * (k - peak) / std::max(1, n - peak) + 3 * std::sin(k));
}

// The page's figures as the sampler reads them (NaN when not shown yet).
struct PageFigures {
    double price, online, funds, floatingPl;
};
PageFigures figures(const MonitorModel& model) {
    const SampleRow r = takeSample(model, "");
    return {r.price.value_or(NAN), r.online.value_or(NAN), r.funds.value_or(NAN),
            r.floatingPl.value_or(NAN)};
}

}  // namespace

class ChartsDayE2E : public QObject, protected e2e::WindowE2eFixture {
    Q_OBJECT

  private:
    bool waitFor(const std::function<bool()>& done, const char* what) {
        if (QTest::qWaitFor(done, 15000)) return true;
        qWarning("timed out waiting for %s", what);
        return false;
    }
    ChartsTab* charts() const { return rig_->form().findChild<ChartsTab*>("charts"); }
    // The chart's sample of the clock's minute, once the sampler has taken it.
    std::optional<SampleRow> sampleNow() const {
        const LocalDateTime t = clock_.now();
        const auto x = DayChart::secondsOfDay(formatDateTime(t));
        const auto& times = charts()->chart().times();
        if (!x || times.empty() || times.back() != *x) return std::nullopt;
        return charts()->chart().sampleAt(*x);
    }

    SteppedClock clock_{{2024, 3, 1, 9, 0, 0}};
    double onlineBefore_ = 0, fundsBefore_ = 0;

  private slots:
    void initTestCase() {
        Clock::setInstance(&clock_);
        sim::ServerOptions o;
        o.seed = 11;
        o.customers = 40;
        o.churn = sim::Churn::Off;
        o.frozenAt = clock_.now();
        QVERIFY(startSim(o, "dzbjingbao=" + formatGeneral(kAlarmDistance) + "\n", "/calendar/"));
        sim_->post("/sim/event", R"({"event":"price","price":3880,"high":3882,"low":3876})");
        buildWindow(Timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)});
        QVERIFY(showWindow(1360, 900));
        QVERIFY(charts());

        rig_->runtime().setLoginUrl("http://" + sim_->host() + "/member/logon.jsp");
        bool failed = false;
        rig_->runtime().start(sim_->login(), [&] { failed = true; });
        QVERIFY(waitFor([&] { return figures(model_).price == 3880; }, "the first quote"));
        QVERIFY(!failed);
        QVERIFY(waitFor([&] { return !std::isnan(figures(model_).online); }, "the online count"));
        QVERIFY(
            waitFor([&] { return !std::isnan(figures(model_).funds); }, "the customers' funds"));
        // The first minute's sample is taken only once every line of the day has its figure.
        QVERIFY(
            waitFor([&] { return !std::isnan(figures(model_).floatingPl); }, "the floating P&L"));
    }

    void theDayIsPlayedMinuteByMinute() {
        const int deposit = steps * 3 / 5, logins = steps * 4 / 5;
        for (int k = 0; k <= steps; ++k) {
            const double price = priceAt(k, steps);
            sim_->post("/sim/event", R"({"event":"price","price":)" + formatGeneral(price) + "}");
            QVERIFY(waitFor([&] { return figures(model_).price == price; }, "the price"));
            if (k == deposit) {
                fundsBefore_ = figures(model_).funds;
                sim_->post("/sim/event", R"({"event":"transfer","name":"周大额","amount":)" +
                                             formatGeneral(kDeposit) +
                                             R"(,"type":"入金","status":"成功"})");
                QVERIFY(waitFor([&] { return figures(model_).funds >= fundsBefore_ + kDeposit; },
                                "the deposit in the customers' funds"));
            }
            if (k == logins) {
                onlineBefore_ = figures(model_).online;
                for (int i = 0; i < kLogins; ++i)
                    sim_->post("/sim/event", R"({"event":"login","name":"新客户)" +
                                                 std::to_string(i) + R"(","traderid":"99000)" +
                                                 std::to_string(i) + R"(","ip":"61.135.)" +
                                                 std::to_string(i) + R"(.8"})");
                QVERIFY(waitFor([&] { return figures(model_).online >= onlineBefore_ + kLogins; },
                                "the logins in the online count"));
            }
            // The minute's sample holds the figures the page shows now.
            if (k > 0) {
                clock_.step(kStepSeconds);
                sim_->post("/sim/event",
                           R"({"event":"step","seconds":)" + std::to_string(kStepSeconds) + "}");
            }
            QVERIFY(waitFor(
                [&] {
                    const auto s = sampleNow();
                    return s && s->price == price;
                },
                "the minute's sample"));
        }
    }

    void theChartsShowTheDay() {
        ChartsTab* tab = charts();
        auto* pages = rig_->form().pageControl();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QStringLiteral("走势")) pages->setCurrentIndex(i);
        QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(tab));
        QTest::qWait(500);

        const DayChart& day = tab->chart();
        QCOMPARE(day.size(), static_cast<std::size_t>(steps) + 1);
        QCOMPARE(tab->findChild<QLabel*>("chartsStatus")->text(),
                 QStringLiteral("%1个采样,%2条报警").arg(day.size()).arg(day.alarms().size()));
        double top = 0;
        for (const auto& p : day.line(ChartLine::Price)) top = std::max(top, p.y);
        QCOMPARE(top, 3950.0);
        QCOMPARE(day.line(ChartLine::High).back().y, 3950.0);
        QCOMPARE(day.line(ChartLine::HighAlarm).back().y, 3950.0 - kAlarmDistance);

        // The run to the high is marked; its alarms reached the journal at the stepped times.
        QVERIFY(!day.alarms().empty());
        QVERIFY(tab->alarmMarks()->count() == static_cast<int>(day.alarms().size()));
        bool high = false;
        for (const auto& a : day.alarms()) high = high || a.text.find("最高") != std::string::npos;
        QVERIFY2(high, day.alarms().front().text.c_str());

        const auto funds = day.line(ChartLine::Funds);
        QVERIFY(funds.back().y - funds.front().y >= kDeposit);
        double online = 0;
        for (const auto& p : day.line(ChartLine::Online)) online = std::max(online, p.y);
        QVERIFY(online >= onlineBefore_ + kLogins);
        QVERIFY(day.line(ChartLine::FloatingPl).size() == day.size());

        if (!screenshotFile.isEmpty()) {
            QVERIFY(rig_->form().grab().save(screenshotFile));
            std::printf("saved %s: %zu samples, %zu alarms\n", qPrintable(screenshotFile),
                        day.size(), day.alarms().size());
        }
    }

    void cleanupTestCase() {
        QVERIFY(stop());
        Clock::setInstance(nullptr);
    }
};

int main(int argc, char** argv) {
    vantrell::testing::prepareWindowProcess();
    QApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc) {
            screenshotFile = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (arg == "--steps" && i + 1 < argc) {
            steps = std::max(5, std::atoi(argv[++i]));
            continue;
        }
        args.push_back(argv[i]);
    }
    ChartsDayE2E test;
    return QTest::qExec(&test, static_cast<int>(args.size()), args.data());
}

#include "charts_day_e2e_test.moc"
