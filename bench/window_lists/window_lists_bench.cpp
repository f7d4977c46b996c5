// The lists of "监控" and "客户维护" with 20,000 rows each (a big member unit), in the window's own
// views and models, repainted as the window repaints them:
// - BM_SortClick: a click on a column header of a list (goal: at most 100 ms);
// - BM_AnswerUnchanged / BM_AnswerFewChanged: an answer applied to a list as the processors
//   apply it (rows written, the list re-sorted and marked changed), then shown and repainted,
//   with nothing new or with five rows changed;
// - BM_PageDown: paging through a list, one repaint a page (goal: a frame, 16 ms).
// Run offscreen: QT_QPA_PLATFORM=offscreen window_lists_bench
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "core/monitor/control_names.h"
#include "core/monitor/list_sort.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"
#include "gui/widgets/list_columns.h"
#include "gui/widgets/model_view.h"
#include "gui/window/pages.h"

namespace {

using namespace vantrell;

constexpr int kRows = 20000;

std::string number(int i) { return std::to_string(i); }
std::string money(int i) { return std::to_string(i) + "." + std::to_string(i % 100); }

// A row as the processors write it: caption the row number, sub-items in column order, keys
// beyond the shown columns.
ListRow rowOf(std::string_view list, int i) {
    const std::string name = "客户" + number(i);
    const std::string id = number(8100000 + i);
    std::vector<std::string> sub;
    if (list == control::kPositionSummaryList) {
        sub = {"3902",         number(i % 90), money(i * 7), "3899",
               number(i % 70), money(i * 5),   "3",          money(i * 11)};
    } else if (list == control::kPositionDetailsList) {
        sub = {name,
               "15",
               number(i % 9 + 1),
               i % 2 ? "多" : "空",
               "3895",
               "0",
               "0",
               number(i % 2000 - 1000),
               "一部",
               "P" + id};
    } else if (list == control::kOnlineList) {
        sub = {name, "10." + number(i / 256 % 256) + "." + number(i % 256) + ".7",
               i % 3 ? "山东省济南市 电信" : "广东省深圳市 联通", id, i % 50 ? "" : "red"};
    } else if (list == control::kCustomerFundsList) {
        sub = {name,
               money(i * 13),
               money(i % 500),
               money(i % 3000 - 1500),
               number(i % 700),
               number(i % 900 - 450),
               money(i % 40),
               money(i * 3),
               money(i * 9),
               money(i * 12),
               number(i % 100) + "%",
               "一部",
               id};
    } else if (list == control::kTransfersList) {
        sub = {"09:" + number(10 + i % 50) + ":00",
               name,
               i % 2 ? "出金" : "入金",
               money(i % 90000),
               "成功",
               "T" + id};
    } else {
        sub = {name, "一部", "2024-03-01 09:30:00", money(i * 17 % 1000003), id};
    }
    return {number(i + 1), std::move(sub)};
}

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("config.ini").toStdString()};
    MonitorModel model;
    QTabWidget form;
    QWidget* monitorPage = new QWidget;
    QWidget* accountsPage = new QWidget;
    ModelView* shown = nullptr;

    Fixture() {
        buildMonitorPage(monitorPage);
        buildAccountsPage(accountsPage);
        form.addTab(monitorPage, "监控");
        form.addTab(accountsPage, "客户维护");
        for (const auto& [name, state] : model.lists()) {
            auto& rows = model.list(name).rows;
            const int n = name == control::kPositionSummaryList ? 2 : kRows;
            for (int i = 0; i < n; ++i) rows.push_back(rowOf(name, i));
            refreshSort(model, name);
        }
        shown = new ModelView(model, settings, &form);
        form.resize(kPageWidth, kPageHeight + 28);
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        QApplication::processEvents();
    }
    QTreeView* view(const std::string& list) {
        QTreeView* v = shown->listView(list);
        form.setCurrentWidget(list == control::kAccountsList ? accountsPage : monitorPage);
        return v;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Clicks the header of `column` and waits for the repaint.
void BM_SortClick(benchmark::State& state, std::string list, int column) {
    auto& f = fixture();
    QTreeView* v = f.view(list);
    QHeaderView* header = v->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    state.SetLabel(std::to_string(v->model()->rowCount()) + " rows");
}

// The sub-item that moves with the business: the one a sortable list is sorted by, the
// available funds of an account, a net quantity, a customer's name.
std::size_t changingCell(MonitorModel& model, const std::string& list) {
    if (isSortableList(list))
        return static_cast<std::size_t>(std::max(model.list(list).sort.column - 1, 0));
    if (list == control::kAccountsList) return 3;
    return list == control::kPositionSummaryList ? 2 : 0;
}

// The answer a processor applies: the rows (unchanged, or five of them with a new value in the
// column the list is sorted by), the list's sort, the change mark; then the window shows it.
void applyAnswer(Fixture& f, const std::string& list, int changed, int tick) {
    auto& rows = f.model.list(list).rows;
    const std::size_t cell = changingCell(f.model, list);
    for (int k = 0; k < changed; ++k) {
        auto& row = rows[static_cast<std::size_t>(k) * rows.size() / changed];
        row.subItems[cell] = number(tick % 2 ? 1000 + k : -1000 - k);
    }
    refreshSort(f.model, list);
    f.model.touchList(list);
    f.shown->refresh();
    QApplication::processEvents();
}

void BM_Answer(benchmark::State& state, std::string list, int changed) {
    auto& f = fixture();
    (void)f.view(list);
    QApplication::processEvents();
    int tick = 0;
    for (auto _ : state) applyAnswer(f, list, changed, ++tick);
}

// Pages down through the list, wrapping at the end, each page repainted.
void BM_PageDown(benchmark::State& state, std::string list) {
    auto& f = fixture();
    QTreeView* v = f.view(list);
    QScrollBar* bar = v->verticalScrollBar();
    QApplication::processEvents();
    for (auto _ : state) {
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        v->viewport()->repaint();
    }
    state.SetLabel(std::to_string(bar->maximum() / std::max(bar->pageStep(), 1) + 1) + " pages");
}

// scrollTo a row a thousand rows further on, each repainted.
void BM_ScrollTo(benchmark::State& state, std::string list) {
    auto& f = fixture();
    QTreeView* v = f.view(list);
    const int rows = v->model()->rowCount();
    QApplication::processEvents();
    int row = 0;
    for (auto _ : state) {
        row = (row + 1000) % rows;
        v->scrollTo(v->model()->index(row, 1), QAbstractItemView::PositionAtCenter);
        v->viewport()->repaint();
    }
}

const std::vector<std::string>& listNames() {
    static const std::vector<std::string> names = {
        control::kPositionSummaryList, control::kPositionDetailsList, control::kOnlineList,
        control::kCustomerFundsList,   control::kTransfersList,       control::kAccountsList,
    };
    return names;
}

void registerAll() {
    for (const auto& list : listNames()) {
        const auto& columns = listColumns(list);
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            if (columns[c].width == 0) continue;  // hidden: no header to click
            benchmark::RegisterBenchmark(("BM_SortClick/" + list + "/" + std::to_string(c)).c_str(),
                                         BM_SortClick, list, c)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const auto& list : listNames()) {
        benchmark::RegisterBenchmark(("BM_AnswerUnchanged/" + list).c_str(), BM_Answer, list, 0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_AnswerFewChanged/" + list).c_str(), BM_Answer, list, 5)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& list : listNames()) {
        benchmark::RegisterBenchmark(("BM_PageDown/" + list).c_str(), BM_PageDown, list)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ScrollTo/" + list).c_str(), BM_ScrollTo, list)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
