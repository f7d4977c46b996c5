// Opens the main window on a scratch settings folder and saves a PNG of each page:
//   screenshot_pages DIR [--maximized] [--journal FILE]
// The 报警记录 and 走势 pages show the SQLite journal FILE (an empty one in the scratch folder
// without it); 走势 shows today's samples and alarms.
// With sample figures and rows in the model, so the list columns and colours show.
#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/journal/sqlite_store.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"
#include "gui/charts/charts_tab.h"
#include "gui/journal/acknowledge_dialog.h"
#include "gui/journal/alarm_history_dialog.h"
#include "gui/journal/journal_tab.h"
#include "gui/journal/silence_dialog.h"
#include "gui/window/main_window.h"
#include "support/window_process.h"

using namespace vantrell;

namespace {

// Fills every shown figure and six of the model's lists with fixed rows so the page grabs have
// populated columns; each list filled is paired with touchList on the same name before the next
// list is filled.
void fillSample(MonitorModel& m) {
    m.setText(Figure::Price, "3891");
    m.setText(Figure::Bid, "3890");
    m.setText(Figure::High, "3912");
    m.setText(Figure::Low, "3850");
    m.setText(Figure::QuoteTime, "09:31:07");
    m.setText(Figure::TotalProfit, "-12345");
    m.setText(Figure::CustomerFunds, "12345678.9");
    m.setText(Figure::Deposits, "入金共计:120000");
    auto& mx = m.list("ListView_chicangmingxi");
    // Twelve rows keyed "1" to "12"; i % 2 alternates the fourth cell, so i = 3 gives "多" and i =
    // 4 gives "空".
    for (int i = 1; i <= 12; ++i)
        mx.rows.push_back(
            {std::to_string(i),
             {"客户" + std::to_string(i), "50", std::to_string(i), i % 2 ? "多" : "空", "3890", "0",
              "0", "-120", "一部", "P" + std::to_string(i)}});
    m.touchList("ListView_chicangmingxi");
    auto& hz = m.list("ListView_chicanghuizong");
    // One row for each key "50", "15" and "1", all with the same eight cells.
    for (const char* kg : {"50", "15", "1"})
        hz.rows.push_back({kg, {"3890", "10", "-100", "3891", "8", "50", "2", "-50"}});
    m.touchList("ListView_chicanghuizong");
    auto& zx = m.list("ListView_zaixianjiankong");
    // The two rows differ only in their last cell, "red" against an empty one.
    zx.rows.push_back({"1", {"张三", "1.2.3.4", "山东省泰安市", "1001", "red"}});
    zx.rows.push_back({"2", {"李四", "5.6.7.8", "北京市", "1002", ""}});
    m.touchList("ListView_zaixianjiankong");
    auto& zj = m.list("ListView_kehuzijinchaxun");
    zj.rows.push_back(
        {"1",
         {"张三", "1", "2", "300", "40", "50", "6", "700", "800", "900", "1%", "一部", "1001"}});
    m.touchList("ListView_kehuzijinchaxun");
    auto& cr = m.list("ListView_kehuchurujin");
    cr.rows.push_back({"1", {"09:00", "张三", "入金", "50000", "成功", "K1"}});
    m.touchList("ListView_kehuchurujin");
    auto& wh = m.list("ListView_kehuweihu");
    wh.rows.push_back({"1", {"张三", "一部", "2014-03-05", "1000"}});
    m.touchList("ListView_kehuweihu");
}

// A null dialog counts as success, so a click that opened nothing does not stop the run. The 200
// ms wait lets the dialog paint before it is grabbed. The file name is printed even when the save
// fails; only the return value carries the failure.
bool saveDialog(QWidget* dialog, const QString& file) {
    if (!dialog) return true;  // no rows to open it on
    QTest::qWait(200);
    const bool saved = dialog->grab().save(file);
    std::printf("%s\n", qPrintable(file));
    dialog->close();
    return saved;
}

// The dialogs of "报警记录": "确认" on its first row, the history of its last.
bool saveJournalDialogs(JournalTab* tab, const QString& out) {
    auto* table = tab->findChild<QTableWidget*>("ListView_journal");
    // Brings the journal page to the front of the window's tab widget so the clicks below act on
    // the page that is shown.
    tab->window()->findChild<QTabWidget*>()->setCurrentWidget(tab);
    // With an empty journal there is no row to act on, so no dialog is grabbed and the run still
    // succeeds.
    if (table->rowCount() == 0) return true;
    table->selectRow(0);
    QTest::mouseClick(tab->findChild<QPushButton*>("Button_journalAck"), Qt::LeftButton);
    // The dialog is found by type after the click; if none opened, saveDialog returns true.
    if (!saveDialog(tab->findChild<AcknowledgeDialog*>(), out + "/dialog_acknowledge.png"))
        return false;
    QTest::mouseClick(tab->findChild<QPushButton*>("Button_journalSilence"), Qt::LeftButton);
    if (!saveDialog(tab->findChild<SilenceDialog*>(), out + "/dialog_silence.png")) return false;
    // The lists read on the page's own journal thread, then open.
    const std::pair<const char*, const char*> lists[] = {
        {"Button_journalSilences", "/dialog_silences.png"},
        {"Button_journalChanges", "/dialog_changes.png"}};
    // The list dialogs appear only after their read finishes, so each is polled for up to 3 s,
    // keeping the last visible QDialog child found. A dialog that does not open in time fails the
    // whole run.
    for (const auto& [button, file] : lists) {
        QTest::mouseClick(tab->findChild<QPushButton*>(button), Qt::LeftButton);
        QDialog* dialog = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                for (auto* d : tab->findChildren<QDialog*>())
                    if (d->isVisible()) dialog = d;
                return dialog != nullptr;
            },
            3000);
        if (!opened || !saveDialog(dialog, out + file)) return false;
    }
    // Centre of column 2 in the last row; a click there and then a double click open the history
    // dialog, which is awaited for up to 3 s.
    const QPoint cell = table->visualItemRect(table->item(table->rowCount() - 1, 2)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    if (!QTest::qWaitFor([&] { return tab->findChild<AlarmHistoryDialog*>() != nullptr; }, 3000))
        return false;
    return saveDialog(tab->findChild<AlarmHistoryDialog*>(), out + "/dialog_history.png");
}

}  // namespace

// Exit codes are 2 without DIR, 1 when a page or dialog cannot be saved, and 0 otherwise.
int main(int argc, char** argv) {
    vantrell::testing::prepareWindowProcess();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot_pages DIR [--maximized] [--journal FILE]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool maximized = false;
    // Holds config.ini and, without --journal, an empty journal; QTemporaryDir removes it when
    // main returns.
    QTemporaryDir scratch;
    std::filesystem::path journal = scratch.path().toStdString() + "/journal.sqlite";
    // Unknown arguments are ignored, a trailing --journal with no file is ignored, and a later
    // --journal replaces an earlier one.
    for (int i = 2; i < argc; ++i) {
        if (QString(argv[i]) == "--maximized") maximized = true;
        if (QString(argv[i]) == "--journal" && i + 1 < argc) journal = argv[++i];
    }
    QDir().mkpath(out);
    SettingsStore settings(std::filesystem::path(scratch.path().toStdString()) / "config.ini");
    MonitorModel model;
    MainWindow::setBrowserNavigation(false);
    MainWindow form(settings, model);
    form.loadSettings();
    // Each factory opens its own SqliteStore on the same journal path, which is captured by value;
    // the charts tab's second function always returns 5.
    auto* journalTab = installJournalTab(
        form.pageControl(),
        {[journal] { return std::make_unique<SqliteStore>(journal); }, "screenshot", "desk"});
    installChartsTab(form.pageControl(),
                     {[journal] { return std::make_unique<SqliteStore>(journal); },
                      [] { return std::optional<double>(5); }});
    // The sample rows go in after both tabs are installed, and refreshModel then pushes them to
    // the window.
    fillSample(model);
    form.refreshModel();
    form.log("启动开始...");
    if (maximized) {
        // Without a window manager (Xvfb) maximising only sets the state: fill the screen.
        form.showMaximized();
        QTest::qWait(100);
        form.setGeometry(form.screen()->availableGeometry());
    } else
        form.showNormal();
    QTest::qWait(300);
    // Each page is selected, given 200 ms, and the whole window is grabbed; index 2 with object
    // name "x" gives DIR/page2_x.png. The first failed save ends the run with 1.
    for (int i = 0; i < form.pageControl()->count(); ++i) {
        form.pageControl()->setCurrentIndex(i);
        QTest::qWait(200);
        const QString file = QString("%1/page%2_%3.png")
                                 .arg(out)
                                 .arg(i)
                                 .arg(form.pageControl()->widget(i)->objectName());
        if (!form.grab().save(file)) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    std::printf("caption: %s\n", qPrintable(form.windowTitle()));
    return saveJournalDialogs(journalTab, out) ? 0 : 1;
}
