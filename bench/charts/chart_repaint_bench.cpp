// "走势" on a test day of one sample a second (86400 rows in the journal): opening the day
// (read on the tab's reader thread, decimated, handed to the series, plot areas lined up) and
// repainting the four charts.
// Goals: BM_ChartsOpenDay at most 100 ms, BM_ChartsRepaint at most 16 ms, BM_ChartsLiveAppend
// at most 600 ms (1 % of a core at one append a minute).
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/base/clock.h"
#include "core/journal/sqlite_store.h"
#include "gui/charts/charts_tab.h"
#include "test_day.h"

namespace {

using namespace vantrell;

std::filesystem::path dayFile(const QTemporaryDir& dir) {
    const std::filesystem::path file = dir.filePath("journal.sqlite").toStdString();
    bench::writeTestDay(file);
    bench::writeTestDay(file, "2024-03-02", 150);
    return file;
}

// Shows the day and waits until it is read (on the tab's reader thread), taken in, drawn and
// the plot areas lined up.
void openDay(ChartsTab& tab, const QDate& day) {
    tab.showDay(day);
    const std::string text = day.toString("yyyy-MM-dd").toStdString();
    while (tab.chart().day() != text || tab.chart().size() < 86400)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

struct Fixture {
    QTemporaryDir dir;
    std::filesystem::path file = dayFile(dir);
    FixedClock clock{{2024, 3, 1, 23, 59, 59}};
    std::unique_ptr<ChartsTab> tab;
    Fixture() {
        Clock::setInstance(&clock);
        ChartsTab::Options o;
        o.connect = [this]() -> std::unique_ptr<JournalStore> {
            return std::make_unique<SqliteStore>(file);
        };
        o.alarmDistance = [] { return std::optional<double>(5); };
        tab = std::make_unique<ChartsTab>(o);
        tab->resize(1600, 900);
        tab->show();
        openDay(*tab, QDate(2024, 3, 1));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Each iteration opens the other test day: new figures, new axes.
void BM_ChartsOpenDay(benchmark::State& state) {
    auto& f = fixture();
    bool second = false;
    for (auto _ : state) {
        second = !second;
        openDay(*f.tab, second ? QDate(2024, 3, 2) : QDate(2024, 3, 1));
    }
    state.SetLabel(std::to_string(f.tab->chart().size()) + " samples");
}
BENCHMARK(BM_ChartsOpenDay)->Unit(benchmark::kMillisecond);

void BM_ChartsRepaint(benchmark::State& state) {
    auto& f = fixture();
    QImage image(f.tab->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        f.tab->render(&p);
    }
}
BENCHMARK(BM_ChartsRepaint)->Unit(benchmark::kMillisecond);

// A live day: one sample a minute appended to the charts shown, each laid out and painted, for a
// whole day of minutes. At one append a minute, the window's share of a core is the time per
// iteration divided by 60 s (goal: at most 1 %, i.e. 600 ms).
void BM_ChartsLiveAppend(benchmark::State& state) {
    auto& f = fixture();
    f.tab->showDay(QDate(2024, 2, 29));  // no samples stored: the day fills from the appends
    int minute = 0;
    for (auto _ : state) {
        char at[32];
        std::snprintf(at, sizeof at, "2024-02-29 %02d:%02d:00", minute / 60, minute % 60);
        SampleRow r;
        r.at = at;
        r.price = 3900 + 40 * std::sin(minute / 50.0);
        r.high = 3950;
        r.low = 3850;
        r.pointValue = 150 + minute % 50;
        r.zeroLevel = 3700 + minute % 13;
        r.totalPl = -12000 + minute * 7;
        r.floatingPl = 8000 - minute * 5;
        r.online = 100 + minute % 40;
        r.funds = 5e6 + minute;
        f.tab->appendSample(r);
        QApplication::processEvents();
        ++minute;
    }
    state.SetLabel(std::to_string(f.tab->chart().size()) + " minutes");
}
BENCHMARK(BM_ChartsLiveAppend)->Iterations(1440)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantrell::Clock::setInstance(nullptr);
    return 0;
}
