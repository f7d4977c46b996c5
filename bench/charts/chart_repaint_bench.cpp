// "走势" on a test day of one sample a second (86400 rows in the journal): opening the day
// (read, lines built, decimated, handed to the series, plot areas lined up) and repainting the
// four charts.
// Goals: BM_ChartsOpenDay at most 100 ms, BM_ChartsRepaint at most 16 ms.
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
    return file;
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
        QApplication::processEvents();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ChartsOpenDay(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        f.tab->showDay(QDate(2024, 2, 29));  // empty: the next open reads the whole day
        f.tab->showDay(QDate(2024, 3, 1));
        QApplication::processEvents();  // the charts' plot areas lined up again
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantrell::Clock::setInstance(nullptr);
    return 0;
}
