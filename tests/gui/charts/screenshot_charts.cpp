// Plays a scripted trading day through the monitor's model, minute by minute on a stepped
// clock, into a scratch journal, and saves a PNG of "走势" showing it:
//   screenshot_charts OUT.png
// The day: the price runs up to the high alarm before noon, a customer deposits 200000 in the
// afternoon, and a burst of logins follows. Figures reach the journal through the sampler, the
// alarms through the journal's writer, as in the window.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include "core/base/clock.h"
#include "core/base/logger.h"
#include "core/journal/journal_writer.h"
#include "core/journal/sqlite_store.h"
#include "core/monitor/control_names.h"
#include "core/monitor/monitor_model.h"
#include "core/samples/sample_writer.h"
#include "gui/charts/charts_tab.h"

using namespace vantrell;

namespace {

// Drops every log line, so the run prints only its summary.
class QuietLogger : public Logger {
  public:
    void log(const std::string&) override {}
};

// Rounds to the nearest whole number and prints it without decimals, e.g. 3905.6 gives "3906".
std::string num(double v) { return std::to_string(static_cast<long long>(std::lround(v))); }

// Raises an alarm of the given kind, stamped at t, through the journal writer, with the SMS result
// "off".
void raise(JournalWriter& journal, const LocalDateTime& t, const char* kind,
           const std::string& text) {
    AlarmEvent e;
    e.at = formatDateTime(t);
    e.kind = kind;
    e.text = text;
    e.smsResult = "off";
    journal.raise(e);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot_charts OUT.png\n");
        return 2;
    }
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("journal.sqlite").toStdString();
    FixedClock clock({2024, 3, 1, 9, 0, 0});
    Clock::setInstance(&clock);
    QuietLogger logger;
    MonitorModel model;
    static constexpr double kAlarmDistance = 5;
    {
        // Scoped so the writer and sampler are destroyed, after the flush, before the tab opens
        // the same file.
        JournalWriter journal([&] { return std::make_unique<SqliteStore>(file); }, logger, {});
        SampleWriter sampler(model, [&](const SampleRow& r) { journal.sample(r); });
        double price = 3880, high = 3885, low = 3872, funds = 5200000, online = 38;
        bool nearHigh = false;
        // 361 iterations, one per minute from 09:00 to 15:00 inclusive.
        for (int minute = 0; minute <= 6 * 60; ++minute) {
            const LocalDateTime t{2024, 3, 1, 9 + minute / 60, minute % 60, 0};
            // Steps the shared clock, so whatever the sampler and the journal stamp falls on this
            // minute.
            clock.set(t);
            // A slow climb to 3950 by 11:30, a retreat to 3905 by 13:00, then sideways.
            const double trend = minute < 150   ? 3880 + 70.0 * minute / 150
                                 : minute < 240 ? 3950 - 45.0 * (minute - 150) / 90
                                                : 3905 + 4 * std::sin(minute / 9.0);
            // Small sine and cosine wobble on top of the trend.
            price = trend + 3 * std::sin(minute * 1.7) + 2 * std::cos(minute * 0.37);
            high = std::max(high, price);
            low = std::min(low, price);
            if (minute == 250) {
                funds += 200000;
                raise(journal, t, "churujin", "张三入金200000元,盈亏:-8120元,点位:3905点");
            }
            if (minute >= 300 && minute < 306) {
                online += 4;
                raise(journal, t, "loginnew",
                      "新客户登陆:客户" + std::to_string(minute - 299) + "[10.0.0." +
                          std::to_string(minute - 290) + "]");
            }
            // Near when the price is within kAlarmDistance of the high, ignored for the first 20
            // minutes; the alarm is raised only on the step from not near to near, so once per
            // approach.
            const bool near = high - price <= kAlarmDistance && minute > 20;
            if (near && !nearHigh)
                raise(journal, t, "gaodian",
                      "卖价" + num(price) + "接近最高价" + num(high) + ",相差" + num(high - price) +
                          "点");
            nearHigh = near;
            // 150 at first, 210 after minute 120, 250 after minute 250.
            const double pointValue = 150 + (minute > 120 ? 60 : 0) + (minute > 250 ? 40 : 0);
            const double totalPl = -(price - 3880) * pointValue;
            model.setText(control::kPriceLabel, num(price));
            model.setText("zuigao", num(high));
            model.setText("zuidi", num(low));
            model.setText(control::kPointValueLabel, num(pointValue));
            model.setText("guilingdianwei", num(price + totalPl / pointValue + 0.5 * minute / 6));
            model.setText(control::kTotalProfitLabel, num(totalPl));
            model.setText("chicangyingkui", "持" + num(totalPl * 0.8 + 500));
            model.setText("zaixianrenshu", num(online + (minute % 17 == 0 ? 2 : 0)) + "人");
            model.setText(control::kCustomerFundsLabel, num(funds + totalPl * 0.3) + "元");
            // One tick per minute; the sampler's rows reach the journal through journal.sample.
            sampler.tick();
        }
        // Waits up to 30 s until the writer has stored everything queued, before the tab reads the
        // file.
        journal.flush(std::chrono::seconds(30));
    }

    ChartsTab::Options options;
    options.connect = [&]() -> std::unique_ptr<JournalStore> {
        return std::make_unique<SqliteStore>(file);
    };
    options.alarmDistance = [] { return std::optional<double>(kAlarmDistance); };
    ChartsTab tab(options);
    tab.resize(1400, 900);
    tab.show();
    // About 400 ms of event processing, so the tab can read the journal and lay out before the
    // grab.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    const bool saved = tab.grab().save(QString::fromLocal8Bit(argv[1]));
    Clock::setInstance(nullptr);
    std::printf("%s: %zu samples, %zu alarms\n", argv[1], tab.chart().size(),
                tab.chart().alarms().size());
    // Exits with 0 when the PNG was saved and 1 when it was not; 2 is kept for a missing argument.
    return saved ? 0 : 1;
}
