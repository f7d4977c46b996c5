/*
 * Drives the journal page inside a real main window and checks what it shows, what it writes back
 * and what it reports, using a fixed clock and a temporary SQLite journal. Each test starts from
 * init, which seeds four alarms through a second store connection, installs the page after three
 * window pages and waits until today's three rows are shown. Tests then change filters, click the
 * page's buttons and fill whichever dialog the page opened, or write to the store through that
 * second connection to play another monitor. Because the page polls every 50 ms, every check of
 * the view or the caption waits up to three seconds. cleanup tears the window down before the
 * store and the directory.
 */
#include "gui/journal/journal_tab.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "core/base/clock.h"
#include "core/base/logger.h"
#include "core/journal/damaged_journal.h"
#include "core/journal/sqlite_store.h"
#include "core/settings/settings_store.h"
#include "gui/journal/acknowledge_dialog.h"
#include "gui/journal/alarm_history_dialog.h"
#include "gui/journal/change_log_dialog.h"
#include "gui/journal/silence_dialog.h"
#include "gui/journal/silence_list_dialog.h"
#include "gui/widgets/window_caption.h"
#include "gui/widgets/window_pages.h"
#include "support/files.h"
#include "support/temp_dir.h"

using namespace vantrell;

namespace {

// The window's own title; the page's count and any other caption parts are appended after it.
const QString kTitle = QStringLiteral("Vantrell");

// The program's clock stands on a day that the real date is not.
const QDate kToday(2031, 5, 20);

// Formats kToday plus offset days as yyyy-MM-dd, so day(0) + " 09:30:00" matches how rows keep
// their times and day(-1) names the day before.
std::string day(int offset) { return kToday.addDays(offset).toString("yyyy-MM-dd").toStdString(); }

// Builds an unacknowledged row whose lastAt equals at, with a fixed SMS result and station, so
// tests differ only in time, kind, text and customer.
JournalRow alarm(const std::string& at, const std::string& kind, const std::string& text,
                 const std::string& customer = {}) {
    JournalRow r;
    r.at = at;
    r.lastAt = at;
    r.kind = kind;
    r.text = text;
    r.customer = customer;
    r.smsResult = "off";
    r.station = "desk-1";
    return r;
}

}  // namespace

// Each private slot is one test case, and each _data slot feeds the table rows of the test with
// the same name.
class JournalTabTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test, so every case starts from the same four seeded rows and a freshly
    // installed page.
    void init();
    // Runs after each test and undoes init in reverse dependency order.
    void cleanup();

    void tabFollowsTheLogPage();
    void filterByKindAndDay_data();
    void filterByKindAndDay();
    void acknowledgeUnboldsAndLowersTheCaptionCount();
    void acknowledgeDialogNeedsANoteOnlyWhenSuspicious_data();
    void acknowledgeDialogNeedsANoteOnlyWhenSuspicious();
    void acknowledgeKeepsOutcomeNoteNameAndStation();
    void aRowAcknowledgedMeanwhileElsewhereIsNotOverwritten();
    void undoAndNoteNeedTheirTextAndShowInTheHistory();
    void historyOfAnEarlierAcknowledgment();
    void changesShowNewestFirstWithTheirColumns();
    void filterByState_data();
    void filterByState();
    void kindsAreShownByTheirNames();
    void rowsWrittenByAnotherMonitorAppear();
    void exportWritesTheShownRowsWithByteOrderMark();
    void captionPartsKeepEachOther();
    void aDamagedJournalIsReportedAndLeftToTheWriter();
    void silenceFromARowProposesItsKindAndCustomerAndNeedsAReason_data();
    void silenceFromARowProposesItsKindAndCustomerAndNeedsAReason();
    void silencedRowsAreGreyAndTheListEndsOneEarly();

  private:
    // Collects column 2 of every shown row, top to bottom, which is how tests compare the view
    // against expected alarm texts.
    std::vector<std::string> shownTexts() const;
    // Unacknowledged rows are drawn bold, so the font of column 0 stands for the row's
    // acknowledgment state.
    bool rowBold(int row) const { return table()->item(row, 0)->font().bold(); }
    // Looked up by object name on every call, so it always returns the page's current table.
    QTableWidget* table() const { return tab_->findChild<QTableWidget*>("ListView_journal"); }
    // Accepts the dialog the page opened, once filled in by fill.
    template <typename Dialog, typename Fill>
    bool acceptDialog(Fill fill) {
        // Stays null until the polling lambda finds the dialog among the page's children.
        Dialog* dialog = nullptr;
        // Polls rather than checks once, because the page may open its dialog after the click
        // returns; gives up after 3000 ms.
        if (!QTest::qWaitFor([&] { return (dialog = tab_->findChild<Dialog*>()) != nullptr; },
                             3000))
            return false;
        // fill may set fields, run its own checks or write to the store while the dialog is still
        // open.
        fill(*dialog);
        auto* ok = dialog->template findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        // A disabled OK returns false without clicking, leaving the dialog open, so a later call
        // finds the same dialog and can fill it properly.
        if (!ok->isEnabled()) return false;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    }
    // Replaces the selection with whole rows set through the selection model, so no click moves
    // the current cell.
    void selectRows(std::initializer_list<int> rows) {
        // Without this, a selection left over from an earlier step would add to the new one.
        table()->clearSelection();
        for (const int r : rows)
            table()->selectionModel()->select(
                table()->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Finds a push button on the page by its object name and left-clicks it.
    void click(const char* button) {
        QTest::mouseClick(tab_->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // Text of the page's status label, where results such as the number of acknowledged rows
    // appear.
    QString status() const { return tab_->findChild<QLabel*>("Label_journalStatus")->text(); }
    // Compares as size_t so callers can pass counts directly; true once the table holds exactly n
    // rows within three seconds.
    bool waitRows(std::size_t n) {
        return QTest::qWaitFor([&] { return std::size_t(table()->rowCount()) == n; }, 3000);
    }

    // 15:30:00.000 on kToday; every timestamp the page derives from the clock starts here, such as
    // a half-hour silence running from 15:30 to 16:00.
    FixedClock clock_{{2031, 5, 20, 15, 30, 0, 0}};
    // Owns the temporary directory that holds the journal and, in one test, a settings file and a
    // damaged journal.
    std::unique_ptr<testing::TempDir> dir_;
    // The journal both the page and other_ open.
    std::filesystem::path file_;
    // Tests write through it to play another desk, and read through it to see what the page
    // stored.
    std::unique_ptr<SqliteStore> other_;  // a second connection, as another monitor's
    // Owns the tab widget and, through it, the page, so resetting it destroys the page.
    std::unique_ptr<QMainWindow> window_;
    // Cleared in init and filled by the options.silenceChanged callback, one entry per report.
    std::vector<std::pair<long long, bool>> silenceChanges_;  // (id, ended) as the page told
    // Both are owned by window_; these raw pointers are valid only between init and cleanup.
    QTabWidget* tabs_ = nullptr;
    JournalTab* tab_ = nullptr;
};

// Installs the fixed clock first, so every time the page reads during setup comes from it.
void JournalTabTest::init() {
    Clock::setInstance(&clock_);
    dir_ = std::make_unique<testing::TempDir>("journal-tab");
    file_ = dir_->path() / "journal.sqlite";
    other_ = std::make_unique<SqliteStore>(file_);
    // Three rows today and one the day before; the page opens on today, so only three are shown at
    // first.
    other_->insert(alarm(day(0) + " 09:30:00", "churujin", "客户张三入金:50000", "张三"));
    other_->insert(alarm(day(0) + " 10:15:00", "loginnew", "新登陆:李四 ip:10.0.0.2", "李四"));
    other_->insert(alarm(day(0) + " 11:00:00", "churujin", "客户李四出金:20000", "李四"));
    other_->insert(alarm(day(-1) + " 14:00:00", "dazijin", "大资金客户王五在线", "王五"));

    window_ = std::make_unique<QMainWindow>();
    window_->setWindowTitle(kTitle);
    tabs_ = new QTabWidget(window_.get());
    // The journal page goes after these three, which tabFollowsTheLogPage checks as tab index 3.
    for (const WindowPage page : {WindowPage::Login, WindowPage::Monitor, WindowPage::Log})
        insertWindowPage(tabs_, page, new QWidget);
    window_->setCentralWidget(tabs_);
    JournalTab::Options options;
    // Copies the path so the factory captures a value of its own rather than the fixture.
    const auto file = file_;
    // The page opens its own connection through this factory, separate from other_.
    options.connect = [file] { return std::make_unique<SqliteStore>(file); };
    // Written into each acknowledgment, undo and note this page makes, and into the silences it
    // creates.
    options.operatorName = "risk-officer";
    options.station = "desk-A";
    // Short polling keeps the three-second waits in the tests well clear of the page's refresh
    // interval.
    options.poll = std::chrono::milliseconds(50);
    silenceChanges_.clear();
    // Records what the page reports about a silence, which the silence tests compare against the
    // store's row id.
    options.silenceChanged = [this](const SilenceRow& s, bool ended) {
        silenceChanges_.emplace_back(s.id, ended);
    };
    tab_ = installJournalTab(tabs_, options);
    window_->show();
    // Also proves the first read happened: three rows, since yesterday's alarm is filtered out by
    // the default day.
    QVERIFY(waitRows(3));
}

// The window and its page go first, so nothing still open through them outlives the store or the
// directory.
void JournalTabTest::cleanup() {
    window_.reset();
    other_.reset();
    dir_.reset();
    // Clears the clock singleton so it does not refer to the destroyed fixture.
    Clock::setInstance(nullptr);
}

// Reads column 2, which holds the alarm text in the journal table.
std::vector<std::string> JournalTabTest::shownTexts() const {
    std::vector<std::string> texts;
    for (int r = 0; r < table()->rowCount(); ++r)
        texts.push_back(table()->item(r, 2)->text().toStdString());
    return texts;
}

void JournalTabTest::tabFollowsTheLogPage() {
    // Three pages were inserted before the journal page, at indexes 0 to 2.
    QCOMPARE(tabs_->indexOf(tab_), 3);
    QCOMPARE(tabs_->tabText(3), QStringLiteral("报警记录"));
    auto* kinds = tab_->findChild<QComboBox*>("ComboBox_journalKind");
    // Item 0 is 全部, which filterByKindAndDay selects with an empty kind.
    QCOMPARE(kinds->count(), 10);  // 全部 and nine names
    QCOMPARE(tab_->findChild<QDateEdit*>("DateEdit_journalDay")->date(), kToday);
    // Newest first.
    QCOMPARE(shownTexts(),
             (std::vector<std::string>{"客户李四出金:20000", "新登陆:李四 ip:10.0.0.2",
                                       "客户张三入金:50000"}));
}

// Each row gives a kind code, or empty for every kind, a day offset and the texts expected in
// display order.
void JournalTabTest::filterByKindAndDay_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<QStringList>("texts");
    // Both of today's churujin rows, newest first: 11:00 above 09:30.
    QTest::newRow("one kind today")
        << "churujin" << 0 << QStringList{"客户李四出金:20000", "客户张三入金:50000"};
    // The only row on the day before is the dazijin alarm.
    QTest::newRow("every kind yesterday") << "" << -1 << QStringList{"大资金客户王五在线"};
    // loginnew exists only today, so the day before gives an empty view.
    QTest::newRow("kind absent that day") << "loginnew" << -1 << QStringList{};
}

// Sets the kind and the day, waits for the view to match, then checks the page's own row list as
// well as the table.
void JournalTabTest::filterByKindAndDay() {
    QFETCH(QString, kind);
    QFETCH(int, dayOffset);
    QFETCH(QStringList, texts);
    auto* kinds = tab_->findChild<QComboBox*>("ComboBox_journalKind");
    // Combo items carry a list of kind codes as data, so a single kind is searched as a
    // one-element list.
    kinds->setCurrentIndex(kind.isEmpty() ? 0 : kinds->findData(QStringList{kind}));
    tab_->findChild<QDateEdit*>("DateEdit_journalDay")->setDate(kToday.addDays(dayOffset));
    // The lambda rebuilds a QStringList on each poll, because the table refreshes asynchronously.
    QVERIFY(QTest::qWaitFor(
        [&] {
            QStringList shown;
            for (const auto& t : shownTexts()) shown << QString::fromStdString(t);
            return shown == texts;
        },
        3000));
    // Every row the page holds must lie on the chosen day and, when one is chosen, have the chosen
    // kind.
    for (const auto& row : tab_->rows()) {
        QVERIFY(row.at.starts_with(day(dayOffset)));
        if (!kind.isEmpty()) QCOMPARE(QString::fromStdString(row.kind), kind);
    }
}

void JournalTabTest::acknowledgeUnboldsAndLowersTheCaptionCount() {
    // The count is 3 although four rows are unacknowledged; the row from the day before does not
    // count toward it.
    QVERIFY(QTest::qWaitFor([&] { return window_->windowTitle() == kTitle + " [未确认报警 3]"; },
                            3000));
    for (int r = 0; r < 3; ++r) QVERIFY(rowBold(r));

    // Rows 0 and 2 are the 11:00 and 09:30 alarms, which leaves the 10:15 login alarm bold.
    selectRows({0, 2});
    click("Button_journalAck");
    QVERIFY(acceptDialog<AcknowledgeDialog>([](AcknowledgeDialog&) {}));

    // Two acknowledged, so the count drops from 3 to 1.
    QVERIFY(QTest::qWaitFor([&] { return window_->windowTitle() == kTitle + " [未确认报警 1]"; },
                            3000));
    QVERIFY(QTest::qWaitFor([&] { return !rowBold(0) && !rowBold(2); }, 3000));
    QVERIFY(rowBold(1));
    // The acknowledging name comes from options.operatorName, and the time from the fixed clock's
    // day.
    QCOMPARE(tab_->rows()[0].acknowledgedBy, std::string("risk-officer"));
    QVERIFY(tab_->rows()[0].acknowledgedAt.starts_with(day(0)));
    QVERIFY(tab_->rows()[1].acknowledgedAt.empty());

    // The last one: the caption goes back to the window's own.
    table()->selectRow(1);
    // With the last of today's rows acknowledged, the count part is removed instead of showing 0.
    click("Button_journalAck");
    QVERIFY(acceptDialog<AcknowledgeDialog>([](AcknowledgeDialog&) {}));
    QVERIFY(QTest::qWaitFor([&] { return window_->windowTitle() == kTitle; }, 3000));
    // Read through the other connection, so this confirms the acknowledgments reached the store.
    QCOMPARE(other_->unacknowledgedOn(day(0)), 0);
}

// Only 可疑 needs a note, and a note of blanks counts as none.
void JournalTabTest::acknowledgeDialogNeedsANoteOnlyWhenSuspicious_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("正常 without a note") << "正常"
                                         << "" << true;
    QTest::newRow("已处理 without a note") << "已处理"
                                           << "" << true;
    QTest::newRow("误报 without a note") << "误报"
                                         << "" << true;
    // 可疑 without a note keeps OK disabled.
    QTest::newRow("可疑 without a note") << "可疑"
                                         << "" << false;
    QTest::newRow("可疑 with blanks only") << "可疑"
                                           << "   " << false;
    QTest::newRow("可疑 with a note") << "可疑"
                                      << "同一IP" << true;
}

// Builds the dialog directly over all rows, so its rules are tested without going through the
// page.
void JournalTabTest::acknowledgeDialogNeedsANoteOnlyWhenSuspicious() {
    QFETCH(QString, outcome);
    QFETCH(QString, note);
    QFETCH(bool, okEnabled);
    AcknowledgeDialog dialog(tab_->rows());
    auto* outcomes = dialog.findChild<QComboBox*>("ComboBox_outcome");
    // Four outcomes: 正常, 已处理, 误报 and 可疑.
    QCOMPARE(outcomes->count(), 4);
    outcomes->setCurrentText(outcome);
    dialog.findChild<QLineEdit*>("Edit_note")->setText(note);
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QCOMPARE(ok->isEnabled(), okEnabled);
    QCOMPARE(QString::fromStdString(dialog.outcome()), outcome);
    // The note the dialog returns is trimmed; "   " comes back empty.
    QCOMPARE(QString::fromStdString(dialog.note()), note.trimmed());
}

// Two rows are acknowledged as suspicious with a note, then the view and the stored action are
// checked.
void JournalTabTest::acknowledgeKeepsOutcomeNoteNameAndStation() {
    selectRows({0, 1});
    click("Button_journalAck");
    QVERIFY(acceptDialog<AcknowledgeDialog>([](AcknowledgeDialog& d) {
        d.findChild<QComboBox*>("ComboBox_outcome")->setCurrentText(QStringLiteral("可疑"));
        d.findChild<QLineEdit*>("Edit_note")->setText(QStringLiteral("同一IP两个账户"));
    }));
    QVERIFY(QTest::qWaitFor([&] { return !rowBold(0) && !rowBold(1); }, 3000));
    // Column 4 shows the outcome and column 5 the note of each acknowledged row.
    QCOMPARE(table()->item(0, 4)->text(), QStringLiteral("可疑"));
    QCOMPARE(table()->item(1, 5)->text(), QStringLiteral("同一IP两个账户"));
    QVERIFY(rowBold(2));
    // An empty second argument to actions is passed here; the first row gets exactly one action.
    const auto actions = other_->actions(tab_->rows()[0].id, {});
    QCOMPARE(actions.size(), std::size_t(1));
    QCOMPARE(actions[0].by, std::string("risk-officer"));
    // The action's station is the page's options.station desk-A, not desk-1, the station on the
    // alarm row itself.
    QCOMPARE(actions[0].station, std::string("desk-A"));
    QCOMPARE(actions[0].outcome, std::string("可疑"));
    QVERIFY(actions[0].at.starts_with(day(0)));
    // The status reports how many rows this page acknowledged.
    QVERIFY(QTest::qWaitFor([&] { return status() == QStringLiteral("确认 2 条"); }, 3000));
}

// Another desk acknowledges a row while this one's dialog is open: its outcome stands, and the
// status line says so.
void JournalTabTest::aRowAcknowledgedMeanwhileElsewhereIsNotOverwritten() {
    // Both rows are selected before the other desk acts, so the page still asks to acknowledge row
    // 0.
    selectRows({0, 1});
    click("Button_journalAck");
    QVERIFY(acceptDialog<AcknowledgeDialog>([&](AcknowledgeDialog& d) {
        // Runs inside fill, so the other desk's 15:29 acknowledgment lands after the dialog opened
        // and before OK is clicked.
        other_->acknowledge({tab_->rows()[0].id}, day(0) + " 15:29:00", "desk-2-officer", "已处理",
                            "");
        d.findChild<QComboBox*>("ComboBox_outcome")->setCurrentText(QStringLiteral("误报"));
    }));
    QVERIFY(QTest::qWaitFor(
        [&] { return status() == QStringLiteral("确认 1 条,1 条已被其他监控端处理,未改动"); },
        3000));
    QVERIFY(QTest::qWaitFor([&] { return !rowBold(0) && !rowBold(1); }, 3000));
    // Row 0 keeps the other desk's name and outcome, while only row 1 takes this page's 误报.
    QCOMPARE(tab_->rows()[0].acknowledgedBy, std::string("desk-2-officer"));
    QCOMPARE(tab_->rows()[0].outcome, std::string("已处理"));
    QCOMPARE(tab_->rows()[1].outcome, std::string("误报"));
}

// Undo and note each need text, and the history dialog lists them after an acknowledgment made
// elsewhere.
void JournalTabTest::undoAndNoteNeedTheirTextAndShowInTheHistory() {
    const long long id = tab_->rows()[0].id;
    // Acknowledged by another desk first, so there is something to undo.
    other_->acknowledge({id}, day(0) + " 15:00:00", "desk-2-officer", "正常", "");
    QVERIFY(QTest::qWaitFor([&] { return !rowBold(0); }, 3000));

    // The first acceptDialog below returns false with an empty note and leaves the dialog open;
    // the second call finds and fills that same dialog.
    selectRows({0});
    click("Button_journalUnack");
    // No reason, no undo.
    QVERIFY(!acceptDialog<NoteDialog>([](NoteDialog&) {}));
    QVERIFY(acceptDialog<NoteDialog>([](NoteDialog& d) {
        d.findChild<QLineEdit*>("Edit_note")->setText(QStringLiteral("客户仍在出金"));
    }));
    // Undoing makes the row unacknowledged again, so it is bold once more.
    QVERIFY(QTest::qWaitFor([&] { return rowBold(0); }, 3000));
    QCOMPARE(table()->item(0, 5)->text(), QStringLiteral("客户仍在出金"));
    // The outcome column is emptied, while the note column holds the undo reason.
    QCOMPARE(table()->item(0, 4)->text(), QString());

    selectRows({0});
    // A note replaces the text in the note column without changing the row's state.
    click("Button_journalNote");
    QVERIFY(acceptDialog<NoteDialog>([](NoteDialog& d) {
        d.findChild<QLineEdit*>("Edit_note")->setText(QStringLiteral("已电话联系"));
    }));
    QVERIFY(QTest::qWaitFor(
        [&] { return table()->item(0, 5)->text() == QStringLiteral("已电话联系"); }, 3000));

    // No history dialog is open yet, so the one found after the double-click was opened by it.
    QVERIFY(!tab_->findChild<AlarmHistoryDialog*>());
    // Both clicks land on the centre of the text cell of row 0.
    const QRect cell = table()->visualItemRect(table()->item(0, 2));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
    // Opening the history comes from the double-click on the row.
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
    AlarmHistoryDialog* history = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] { return (history = tab_->findChild<AlarmHistoryDialog*>()) != nullptr; }, 3000));
    QVERIFY(history->findChild<QLabel*>("Label_alarm")->text().contains(QStringLiteral("出入金")));
    auto* steps = history->findChild<QTableWidget*>("ListView_alarmHistory");
    QStringList shown;
    for (int r = 0; r < steps->rowCount(); ++r) {
        QStringList cells;
        // Starts at column 1, so column 0 of each step is left out of the comparison.
        for (int c = 1; c < steps->columnCount(); ++c) cells << steps->item(r, c)->text();
        shown << cells.join('|');
    }
    // Steps are listed in the order they were made; the acknowledgment from other_ carries no
    // station, so that field is empty.
    QCOMPARE(shown, (QStringList{"desk-2-officer||确认|正常|",
                                 "risk-officer|desk-A|撤销确认||客户仍在出金",
                                 "risk-officer|desk-A|备注||已电话联系"}));
}

// A row acknowledged before the journal kept the history still shows who acknowledged it.
void JournalTabTest::historyOfAnEarlierAcknowledgment() {
    // A copy of the page's newest row, given an acknowledgment time and name without any matching
    // action.
    JournalRow row = tab_->rows()[0];
    row.acknowledgedAt = day(0) + " 09:00:00";
    row.acknowledgedBy = "old-desk";
    AlarmAction note;
    note.at = day(0) + " 09:05:00";
    note.by = "risk-officer";
    note.action = kActionNote;
    note.note = "n";
    // The dialog is built with one note action only.
    AlarmHistoryDialog dialog(row, {note});
    auto* steps = dialog.findChild<QTableWidget*>("ListView_alarmHistory");
    // Two steps: a 确认 step built from the row's own acknowledgedAt and acknowledgedBy, then the
    // note.
    QCOMPARE(steps->rowCount(), 2);
    QCOMPARE(steps->item(0, 1)->text(), QStringLiteral("old-desk"));
    QCOMPARE(steps->item(0, 3)->text(), QStringLiteral("确认"));
    QCOMPARE(steps->item(1, 3)->text(), QStringLiteral("备注"));
    // With acknowledgedAt empty, no 确认 step is made, leaving only the note.
    row.acknowledgedAt.clear();
    AlarmHistoryDialog unacknowledged(row, {note});
    QCOMPARE(unacknowledged.findChild<QTableWidget*>("ListView_alarmHistory")->rowCount(), 1);
}

// "修改记录" reads the changes another desk made too, newest first, a secret as the journal
// keeps it.
void JournalTabTest::changesShowNewestFirstWithTheirColumns() {
    // Opened before any change exists, so the table starts empty.
    click("Button_journalChanges");
    ChangeLogDialog* dialog = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (dialog = tab_->findChild<ChangeLogDialog*>()); }, 3000));
    QCOMPARE(dialog->findChild<QTableWidget*>("ListView_changes")->rowCount(), 0);
    // Deleted so the next findChild cannot return this dialog instead of the one opened next.
    delete dialog;

    SettingChange c;
    c.at = day(-1) + " 17:00:00";
    c.by = "王五";
    c.station = "desk-B";
    c.section = "config";
    c.setting = "dazijinedu";
    c.oldValue = "30";
    c.newValue = "50";
    // Written through the other connection, like a change made at another desk.
    other_->addChange(c);
    c.at = day(0) + " 08:00:00";
    c.section = "webhook2";
    c.setting = "secret";
    c.oldValue = "";
    c.newValue = "***";
    // The same object, changed and written a second time, becomes the newer of two changes.
    other_->addChange(c);

    click("Button_journalChanges");
    QVERIFY(QTest::qWaitFor([&] { return (dialog = tab_->findChild<ChangeLogDialog*>()); }, 3000));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("修改记录"));
    auto* table = dialog->findChild<QTableWidget*>("ListView_changes");
    QStringList headers, rows;
    for (int col = 0; col < table->columnCount(); ++col)
        headers << table->horizontalHeaderItem(col)->text();
    // Seven columns, in the order each row is joined below.
    QCOMPARE(headers, (QStringList{"时间", "操作人", "站点", "分组", "设置项", "原值", "新值"}));
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int col = 0; col < table->columnCount(); ++col) cells << table->item(r, col)->text();
        rows << cells.join('|');
    }
    // The 08:00 change of today comes before the 17:00 change of the day before, and the secret's
    // new value appears as stored.
    QCOMPARE(
        rows,
        (QStringList{
            QString::fromStdString(day(0)) + " 08:00:00|王五|desk-B|webhook2|secret||***",
            QString::fromStdString(day(-1)) + " 17:00:00|王五|desk-B|config|dazijinedu|30|50"}));
    // The dialog is a child of the page and is not deleted by cleanup on its own, so it is deleted
    // here.
    delete dialog;
}

// The texts shown for each state once rows 1 and 2 are acknowledged, newest first.
void JournalTabTest::filterByState_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("全部") << "全部"
                          << QStringList{"客户李四出金:20000", "新登陆:李四 ip:10.0.0.2",
                                         "客户张三入金:50000"};
    QTest::newRow("未确认") << "未确认" << QStringList{"客户李四出金:20000"};
    QTest::newRow("已确认") << "已确认"
                            << QStringList{"新登陆:李四 ip:10.0.0.2", "客户张三入金:50000"};
    QTest::newRow("可疑") << "可疑" << QStringList{"客户张三入金:50000"};
}

void JournalTabTest::filterByState() {
    QFETCH(QString, state);
    QFETCH(QStringList, texts);
    const auto rows = tab_->rows();
    // rows is newest first, so this acknowledges the 10:15 login alarm as 正常.
    other_->acknowledge({rows[1].id}, day(0) + " 15:00:00", "desk-2", "正常", "");
    // and this acknowledges the 09:30 alarm as 可疑, the only row the 可疑 state keeps.
    other_->acknowledge({rows[2].id}, day(0) + " 15:00:00", "desk-2", "可疑", "查");
    auto* states = tab_->findChild<QComboBox*>("ComboBox_journalState");
    // The state combo is matched by its visible text.
    states->setCurrentIndex(states->findText(state));
    QVERIFY(QTest::qWaitFor(
        [&] {
            QStringList shown;
            for (const auto& t : shownTexts()) shown << QString::fromStdString(t);
            return shown == texts;
        },
        3000));
}

// The page shows each kind's name; the journal keeps the code.
void JournalTabTest::kindsAreShownByTheirNames() {
    // Column 1 shows the kind's name, while rows() keeps the code stored in the journal.
    QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("出入金"));
    QCOMPARE(table()->item(1, 1)->text(), QStringLiteral("新客户登陆"));
    QCOMPARE(tab_->rows()[1].kind, std::string("loginnew"));
    auto* kinds = tab_->findChild<QComboBox*>("ComboBox_journalKind");
    // One name can stand for several codes; 高低点 covers both gaodian and didian.
    QCOMPARE(kinds->itemData(kinds->findText(QStringLiteral("高低点"))).toStringList(),
             (QStringList{"gaodian", "didian"}));
    // Inserted a minute apart, so the gaodian row at 12:01 is listed above the didian row.
    other_->insert(alarm(day(0) + " 12:00:00", "didian", "卖价接近低点"));
    other_->insert(alarm(day(0) + " 12:01:00", "gaodian", "卖价接近高点"));
    kinds->setCurrentIndex(kinds->findText(QStringLiteral("高低点")));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return shownTexts() == std::vector<std::string>{"卖价接近高点", "卖价接近低点"};
        },
        3000));
    // Both codes show the same name in the kind column.
    QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("高低点"));
}

// Rows and acknowledgments written through other_ reach the view and the caption by polling alone.
void JournalTabTest::rowsWrittenByAnotherMonitorAppear() {
    QVERIFY(
        QTest::qWaitFor([&] { return window_->windowTitle().endsWith("[未确认报警 3]"); }, 3000));
    // Inserted at 12:00, later than 11:00, so it becomes the top row.
    other_->insert(alarm(day(0) + " 12:00:00", "kehuzijin", "客户赵六盈利超过预警", "赵六"));
    QVERIFY(waitRows(4));
    // Newest first puts the new alarm at the front.
    QCOMPARE(shownTexts().front(), std::string("客户赵六盈利超过预警"));
    QVERIFY(
        QTest::qWaitFor([&] { return window_->windowTitle().endsWith("[未确认报警 4]"); }, 3000));

    // An acknowledgment made elsewhere shows too.
    other_->acknowledge({tab_->rows().front().id}, day(0) + " 12:01:00", "desk-2");
    // Called with no outcome or note, and still enough to unbold the row and lower the count back
    // to 3.
    QVERIFY(QTest::qWaitFor([&] { return !rowBold(0); }, 3000));
    QVERIFY(
        QTest::qWaitFor([&] { return window_->windowTitle().endsWith("[未确认报警 3]"); }, 3000));
}

// Exports only the rows the filter shows, as UTF-8 with a byte order mark and CRLF line endings.
void JournalTabTest::exportWritesTheShownRowsWithByteOrderMark() {
    auto* kinds = tab_->findChild<QComboBox*>("ComboBox_journalKind");
    // The 出入金 filter leaves two of today's three rows.
    kinds->setCurrentIndex(kinds->findText(QStringLiteral("出入金")));
    QVERIFY(waitRows(2));

    const auto out = dir_->path() / "导出.csv";
    // A preset path is used for the next export instead of asking through a file dialog.
    JournalTab::setNextExportPath(QString::fromStdString(out.string()));
    QTest::mouseClick(tab_->findChild<QPushButton*>("Button_journalExport"), Qt::LeftButton);

    // Checked right after the click with no wait, so the file is written before the click returns.
    QVERIFY(std::filesystem::is_regular_file(out));
    const std::string csv = testing::readFile(out);
    // The three bytes of the UTF-8 byte order mark.
    QVERIFY(csv.starts_with("\xEF\xBB\xBF"));
    // Skips the mark before decoding, so lines[0] starts with the header text.
    const QString text = QString::fromUtf8(csv.substr(3));
    // Splitting on CRLF and skipping empty parts drops the empty piece after the final line
    // ending.
    const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    // One header line plus the two shown rows.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("id,at,"));
    QVERIFY(lines[1].contains(QStringLiteral("客户李四出金:20000")));
    QVERIFY(lines[2].contains(QStringLiteral("客户张三入金:50000")));
    // The login alarm was filtered out of the view, so it is absent from the export.
    QVERIFY(!text.contains(QStringLiteral("新登陆")));

    // A cancelled dialog writes nothing.
    std::filesystem::remove(out);
    JournalTab::setNextExportPath(QString());
    QTest::mouseClick(tab_->findChild<QPushButton*>("Button_journalExport"), Qt::LeftButton);
    QVERIFY(!std::filesystem::exists(out));
}

// Title parts set under different keys are appended after the window's own title, and clearing one
// leaves the others.
void JournalTabTest::captionPartsKeepEachOther() {
    QVERIFY(
        QTest::qWaitFor([&] { return window_->windowTitle().endsWith("[未确认报警 3]"); }, 3000));
    // The stale part goes after the journal count that is already in the title.
    WindowCaption::setPart(window_.get(), "stale", "  [数据已停止更新，最后更新 10:00:00]");
    QCOMPARE(window_->windowTitle(),
             kTitle + " [未确认报警 3]  [数据已停止更新，最后更新 10:00:00]");
    // Clearing the journal part removes the count but keeps the stale part.
    WindowCaption::setPart(window_.get(), "journal", "");
    QCOMPARE(window_->windowTitle(), kTitle + "  [数据已停止更新，最后更新 10:00:00]");
    // With both parts cleared, the title is back to kTitle.
    WindowCaption::setPart(window_.get(), "stale", "");
    QCOMPARE(window_->windowTitle(), kTitle);
}

// The page reads through a connection of its own, opened as the window opens the writer's:
// a damaged file is reported and left for the writer to set aside, and the page reads the
// fresh journal once there is one.
void JournalTabTest::aDamagedJournalIsReportedAndLeftToTheWriter() {
    // A separate file named in settings, so the page opens it through journalTabOptions rather
    // than through init's factory.
    const auto damagedFile = dir_->path() / "damaged.sqlite";
    // The 15-character SQLite header plus its terminating NUL takes 16 bytes, followed by 8176
    // filler bytes, 8192 in all, so the file opens as SQLite but holds nothing readable.
    const std::string damaged = std::string("SQLite format 3", 16) + std::string(8176, '\x5a');
    std::ofstream(damagedFile, std::ios::binary) << damaged;
    // The settings file points the journal url at the damaged file.
    SettingsStore settings(dir_->path() / "config.ini");
    settings.set("journal", "url", damagedFile.string());
    // A logger that discards every message.
    struct : Logger {
        void log(const std::string&) override {}
    } logger;
    // Options are built as the program builds them from settings; only the poll interval is
    // shortened.
    auto options = journalTabOptions(settings, dir_->path(), logger);
    options.poll = std::chrono::milliseconds(50);
    QTabWidget tabs;
    auto* page = installJournalTab(&tabs, options);
    auto* status = page->findChild<QLabel*>("Label_journalStatus");
    QVERIFY(QTest::qWaitFor([&] { return status->text().startsWith("无法读取报警记录:"); }, 3000));
    // The page leaves the damaged file byte for byte as written.
    QCOMPARE(testing::readFile(damagedFile), damaged);
    // No file named with .damaged- appears in the directory, so the page renamed nothing.
    for (const auto& f : std::filesystem::directory_iterator(dir_->path()))
        QVERIFY2(f.path().filename().string().find(".damaged-") == std::string::npos,
                 f.path().c_str());

    // The writer opens the same path, and the test then adds one of today's alarms through it.
    auto writer = openSqliteJournal(damagedFile, [](const std::string&) {});
    writer->insert(alarm(day(0) + " 12:00:00", "chicang", "持仓报警"));
    auto* rows = page->findChild<QTableWidget*>("ListView_journal");
    // The page keeps polling after the failure, then shows the new row and clears its status.
    QVERIFY(QTest::qWaitFor([&] { return rows->rowCount() == 1; }, 3000));
    QVERIFY(status->text().isEmpty());
}

// Each row picks a span by its combo index, plus the start, end and weekdays expected in the
// stored silence.
void JournalTabTest::silenceFromARowProposesItsKindAndCustomerAndNeedsAReason_data() {
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("startsAt");
    QTest::addColumn<QString>("endsAt");
    QTest::addColumn<QString>("weekdays");
    // Every span except Custom and Weekly starts at the clock's 15:30, whatever the date-time
    // edits hold; half an hour ends at 16:00.
    QTest::newRow("30 minutes") << int(SilenceDialog::HalfHour) << "2031-05-20 15:30:00"
                                << "2031-05-20 16:00:00"
                                << "";
    QTest::newRow("2 hours") << int(SilenceDialog::TwoHours) << "2031-05-20 15:30:00"
                             << "2031-05-20 17:30:00"
                             << "";
    // Today runs from 15:30 to midnight, the start of the next day.
    QTest::newRow("today") << int(SilenceDialog::Today) << "2031-05-20 15:30:00"
                           << "2031-05-21 00:00:00"
                           << "";
    // Custom takes the 16:00 to 18:00 range set in the edits.
    QTest::newRow("custom") << int(SilenceDialog::Custom) << "2031-05-20 16:00:00"
                            << "2031-05-20 18:00:00"
                            << "";
    // Weekly stores no start or end, and "15" ticks the boxes named Check_silenceDay1 and
    // Check_silenceDay5.
    QTest::newRow("weekly") << int(SilenceDialog::Weekly) << ""
                            << ""
                            << "15";
}

// Opens the silence dialog from the top row and checks what it proposes, that it needs a reason,
// and what it stores.
void JournalTabTest::silenceFromARowProposesItsKindAndCustomerAndNeedsAReason() {
    QFETCH(int, span);
    QFETCH(QString, startsAt);
    QFETCH(QString, endsAt);
    QFETCH(QString, weekdays);
    selectRows({0});  // 客户李四出金:20000
    click("Button_journalSilence");
    // Checks made inside fill see the dialog as the page opened it, before anything is changed.
    QVERIFY(acceptDialog<SilenceDialog>([&](SilenceDialog& d) {
        QCOMPARE(d.findChild<QComboBox*>("Combo_silenceKind")->currentData().toString(),
                 QStringLiteral("churujin"));
        QCOMPARE(d.findChild<QLineEdit*>("Edit_silenceCustomer")->text(), QStringLiteral("李四"));
        // The span enum's value is used directly as the combo index.
        d.findChild<QComboBox*>("Combo_silenceSpan")->setCurrentIndex(span);
        d.findChild<QDateTimeEdit*>("Edit_silenceFrom")
            ->setDateTime(QDateTime(kToday, QTime(16, 0)));
        d.findChild<QDateTimeEdit*>("Edit_silenceTo")->setDateTime(QDateTime(kToday, QTime(18, 0)));
        // Sets a check box for each character in weekdays; the list is empty for all rows but
        // weekly.
        for (const QChar c : weekdays)
            d.findChild<QCheckBox*>(QStringLiteral("Check_silenceDay") + c)->setChecked(true);
        auto* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());  // no reason yet
        d.findChild<QLineEdit*>("Edit_silenceReason")
            ->setText(QStringLiteral("李四大额出金已核实"));
    }));
    // Holds the store's answer from the latest poll.
    std::vector<SilenceRow> active;
    // Read back through the other connection, until exactly one silence is listed for 15:30 of
    // today.
    QVERIFY(QTest::qWaitFor(
        [&] { return (active = other_->activeSilences(day(0) + " 15:30:00")).size() == 1; }, 3000));
    const SilenceRow& s = active[0];
    QCOMPARE(s.kind, std::string("churujin"));
    QCOMPARE(s.customer, std::string("李四"));
    QCOMPARE(s.reason, std::string("李四大额出金已核实"));
    QCOMPARE(s.createdBy, std::string("risk-officer"));
    QCOMPARE(s.station, std::string("desk-A"));
    QCOMPARE(QString::fromStdString(s.startsAt), startsAt);
    QCOMPARE(QString::fromStdString(s.endsAt), endsAt);
    QCOMPARE(QString::fromStdString(s.weekdays), weekdays);
    // For weekly, the expected daily window is 22:00 to 02:00, not the 16:00 and 18:00 set in the
    // edits.
    if (!weekdays.isEmpty()) {
        QCOMPARE(s.dailyFrom, std::string("22:00"));
        QCOMPARE(s.dailyTo, std::string("02:00"));
    }
    // The page reports the new silence through options.silenceChanged, with ended false and the
    // store's id.
    QVERIFY(QTest::qWaitFor([&] { return !silenceChanges_.empty(); }, 3000));
    QCOMPARE(silenceChanges_, (std::vector<std::pair<long long, bool>>{{s.id, false}}));
}

// A row silenced by an active silence is drawn grey, and ending that silence removes it from the
// list.
void JournalTabTest::silencedRowsAreGreyAndTheListEndsOneEarly() {
    SilenceRow s;
    s.kind = "churujin";
    s.startsAt = day(0) + " 15:00:00";
    s.endsAt = day(0) + " 16:00:00";
    s.reason = "结算";
    s.createdAt = s.startsAt;
    // addSilence returns the new silence's id, which the row below points to.
    s.id = other_->addSilence(s);
    JournalRow quiet = alarm(day(0) + " 15:10:00", "churujin", "客户赵六入金:80000", "赵六");
    // Linking the row to the silence is what makes it a silenced row.
    quiet.silencedBy = s.id;
    other_->insert(quiet);
    // At 15:10 the silenced row is the newest of today's four.
    QVERIFY(waitRows(4));
    QCOMPARE(table()->item(0, 2)->text(), QStringLiteral("客户赵六入金:80000"));
    // Only the silenced row's text is grey; the next row keeps its own colour.
    QCOMPARE(table()->item(0, 2)->foreground().color(), QColor(Qt::gray));
    QVERIFY(table()->item(1, 2)->foreground().color() != QColor(Qt::gray));

    // The list shows the one silence, with its reason in column 4.
    click("Button_journalSilences");
    SilenceListDialog* list = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] { return (list = tab_->findChild<SilenceListDialog*>()) != nullptr; }, 3000));
    auto* rows = list->findChild<QTableWidget*>("ListView_silences");
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->item(0, 4)->text(), QStringLiteral("结算"));
    rows->setCurrentCell(0, 0);
    // Ends the silence selected by setCurrentCell.
    QTest::mouseClick(list->findChild<QPushButton*>("Button_silenceEnd"), Qt::LeftButton);
    // Checked with no wait, so the list drops the row as soon as the click is handled.
    QCOMPARE(rows->rowCount(), 0);
    // The store then lists no active silence at 15:30.
    QVERIFY(QTest::qWaitFor([&] { return other_->activeSilences(day(0) + " 15:30:00").empty(); },
                            3000));
    // The page reports the same id with ended true.
    QVERIFY(QTest::qWaitFor([&] { return !silenceChanges_.empty(); }, 3000));
    QCOMPARE(silenceChanges_, (std::vector<std::pair<long long, bool>>{{s.id, true}}));
}

// Builds a main that runs every private slot, with init before and cleanup after each; the moc
// include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(JournalTabTest)
#include "journal_tab_test.moc"
