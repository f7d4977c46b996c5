#include "gui/journal/journal_tab.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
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
#include "gui/widgets/window_caption.h"
#include "gui/widgets/window_pages.h"
#include "support/files.h"
#include "support/temp_dir.h"

using namespace vantrell;

namespace {

const QString kTitle = QStringLiteral("Vantrell");

// The program's clock stands on a day that the real date is not.
const QDate kToday(2031, 5, 20);

std::string day(int offset) { return kToday.addDays(offset).toString("yyyy-MM-dd").toStdString(); }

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

class JournalTabTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void tabFollowsTheLogPage();
    void filterByKindAndDay_data();
    void filterByKindAndDay();
    void acknowledgeUnboldsAndLowersTheCaptionCount();
    void rowsWrittenByAnotherMonitorAppear();
    void exportWritesTheShownRowsWithByteOrderMark();
    void captionPartsKeepEachOther();
    void aDamagedJournalIsReportedAndLeftToTheWriter();

  private:
    std::vector<std::string> shownTexts() const;
    bool rowBold(int row) const { return table()->item(row, 0)->font().bold(); }
    QTableWidget* table() const { return tab_->findChild<QTableWidget*>("ListView_journal"); }
    bool waitRows(std::size_t n) {
        return QTest::qWaitFor([&] { return std::size_t(table()->rowCount()) == n; }, 3000);
    }

    FixedClock clock_{{2031, 5, 20, 15, 30, 0, 0}};
    std::unique_ptr<testing::TempDir> dir_;
    std::filesystem::path file_;
    std::unique_ptr<SqliteStore> other_;  // a second connection, as another monitor's
    std::unique_ptr<QMainWindow> window_;
    QTabWidget* tabs_ = nullptr;
    JournalTab* tab_ = nullptr;
};

void JournalTabTest::init() {
    Clock::setInstance(&clock_);
    dir_ = std::make_unique<testing::TempDir>("journal-tab");
    file_ = dir_->path() / "journal.sqlite";
    other_ = std::make_unique<SqliteStore>(file_);
    other_->insert(alarm(day(0) + " 09:30:00", "churujin", "客户张三入金:50000", "张三"));
    other_->insert(alarm(day(0) + " 10:15:00", "loginnew", "新登陆:李四 ip:10.0.0.2", "李四"));
    other_->insert(alarm(day(0) + " 11:00:00", "churujin", "客户李四出金:20000", "李四"));
    other_->insert(alarm(day(-1) + " 14:00:00", "dazijin", "大资金客户王五在线", "王五"));

    window_ = std::make_unique<QMainWindow>();
    window_->setWindowTitle(kTitle);
    tabs_ = new QTabWidget(window_.get());
    for (const WindowPage page : {WindowPage::Login, WindowPage::Monitor, WindowPage::Log})
        insertWindowPage(tabs_, page, new QWidget);
    window_->setCentralWidget(tabs_);
    JournalTab::Options options;
    const auto file = file_;
    options.connect = [file] { return std::make_unique<SqliteStore>(file); };
    options.operatorName = "risk-officer";
    options.poll = std::chrono::milliseconds(50);
    tab_ = installJournalTab(tabs_, options);
    window_->show();
    QVERIFY(waitRows(3));
}

void JournalTabTest::cleanup() {
    window_.reset();
    other_.reset();
    dir_.reset();
    Clock::setInstance(nullptr);
}

std::vector<std::string> JournalTabTest::shownTexts() const {
    std::vector<std::string> texts;
    for (int r = 0; r < table()->rowCount(); ++r)
        texts.push_back(table()->item(r, 2)->text().toStdString());
    return texts;
}

void JournalTabTest::tabFollowsTheLogPage() {
    QCOMPARE(tabs_->indexOf(tab_), 3);
    QCOMPARE(tabs_->tabText(3), QStringLiteral("报警记录"));
    auto* kinds = tab_->findChild<QComboBox*>("ComboBox_journalKind");
    QCOMPARE(kinds->count(), 11);
    QCOMPARE(tab_->findChild<QDateEdit*>("DateEdit_journalDay")->date(), kToday);
    // Newest first.
    QCOMPARE(shownTexts(),
             (std::vector<std::string>{"客户李四出金:20000", "新登陆:李四 ip:10.0.0.2",
                                       "客户张三入金:50000"}));
}

void JournalTabTest::filterByKindAndDay_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("one kind today")
        << "churujin" << 0 << QStringList{"客户李四出金:20000", "客户张三入金:50000"};
    QTest::newRow("every kind yesterday") << "" << -1 << QStringList{"大资金客户王五在线"};
    QTest::newRow("kind absent that day") << "loginnew" << -1 << QStringList{};
}

void JournalTabTest::filterByKindAndDay() {
    QFETCH(QString, kind);
    QFETCH(int, dayOffset);
    QFETCH(QStringList, texts);
    auto* kinds = tab_->findChild<QComboBox*>("ComboBox_journalKind");
    kinds->setCurrentIndex(kinds->findData(kind));
    tab_->findChild<QDateEdit*>("DateEdit_journalDay")->setDate(kToday.addDays(dayOffset));
    QVERIFY(QTest::qWaitFor(
        [&] {
            QStringList shown;
            for (const auto& t : shownTexts()) shown << QString::fromStdString(t);
            return shown == texts;
        },
        3000));
    for (const auto& row : tab_->rows()) {
        QVERIFY(row.at.starts_with(day(dayOffset)));
        if (!kind.isEmpty()) QCOMPARE(QString::fromStdString(row.kind), kind);
    }
}

void JournalTabTest::acknowledgeUnboldsAndLowersTheCaptionCount() {
    QVERIFY(QTest::qWaitFor([&] { return window_->windowTitle() == kTitle + " [未确认报警 3]"; },
                            3000));
    for (int r = 0; r < 3; ++r) QVERIFY(rowBold(r));

    table()->selectRow(0);
    table()->selectionModel()->select(table()->model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(tab_->findChild<QPushButton*>("Button_journalAck"), Qt::LeftButton);

    QVERIFY(QTest::qWaitFor([&] { return window_->windowTitle() == kTitle + " [未确认报警 1]"; },
                            3000));
    QVERIFY(QTest::qWaitFor([&] { return !rowBold(0) && !rowBold(2); }, 3000));
    QVERIFY(rowBold(1));
    QCOMPARE(tab_->rows()[0].acknowledgedBy, std::string("risk-officer"));
    QVERIFY(tab_->rows()[0].acknowledgedAt.starts_with(day(0)));
    QVERIFY(tab_->rows()[1].acknowledgedAt.empty());

    // The last one: the caption goes back to the window's own.
    table()->selectRow(1);
    QTest::mouseClick(tab_->findChild<QPushButton*>("Button_journalAck"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return window_->windowTitle() == kTitle; }, 3000));
    QCOMPARE(other_->unacknowledgedOn(day(0)), 0);
}

void JournalTabTest::rowsWrittenByAnotherMonitorAppear() {
    QVERIFY(
        QTest::qWaitFor([&] { return window_->windowTitle().endsWith("[未确认报警 3]"); }, 3000));
    other_->insert(alarm(day(0) + " 12:00:00", "kehuzijin", "客户赵六盈利超过预警", "赵六"));
    QVERIFY(waitRows(4));
    QCOMPARE(shownTexts().front(), std::string("客户赵六盈利超过预警"));
    QVERIFY(
        QTest::qWaitFor([&] { return window_->windowTitle().endsWith("[未确认报警 4]"); }, 3000));

    // An acknowledgment made elsewhere shows too.
    other_->acknowledge({tab_->rows().front().id}, day(0) + " 12:01:00", "desk-2");
    QVERIFY(QTest::qWaitFor([&] { return !rowBold(0); }, 3000));
    QVERIFY(
        QTest::qWaitFor([&] { return window_->windowTitle().endsWith("[未确认报警 3]"); }, 3000));
}

void JournalTabTest::exportWritesTheShownRowsWithByteOrderMark() {
    auto* kinds = tab_->findChild<QComboBox*>("ComboBox_journalKind");
    kinds->setCurrentIndex(kinds->findData(QStringLiteral("churujin")));
    QVERIFY(waitRows(2));

    const auto out = dir_->path() / "导出.csv";
    JournalTab::setNextExportPath(QString::fromStdString(out.string()));
    QTest::mouseClick(tab_->findChild<QPushButton*>("Button_journalExport"), Qt::LeftButton);

    QVERIFY(std::filesystem::is_regular_file(out));
    const std::string csv = testing::readFile(out);
    QVERIFY(csv.starts_with("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(csv.substr(3));
    const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("id,at,"));
    QVERIFY(lines[1].contains(QStringLiteral("客户李四出金:20000")));
    QVERIFY(lines[2].contains(QStringLiteral("客户张三入金:50000")));
    QVERIFY(!text.contains(QStringLiteral("新登陆")));

    // A cancelled dialog writes nothing.
    std::filesystem::remove(out);
    JournalTab::setNextExportPath(QString());
    QTest::mouseClick(tab_->findChild<QPushButton*>("Button_journalExport"), Qt::LeftButton);
    QVERIFY(!std::filesystem::exists(out));
}

void JournalTabTest::captionPartsKeepEachOther() {
    QVERIFY(
        QTest::qWaitFor([&] { return window_->windowTitle().endsWith("[未确认报警 3]"); }, 3000));
    WindowCaption::setPart(window_.get(), "stale", "  [数据已停止更新，最后更新 10:00:00]");
    QCOMPARE(window_->windowTitle(),
             kTitle + " [未确认报警 3]  [数据已停止更新，最后更新 10:00:00]");
    WindowCaption::setPart(window_.get(), "journal", "");
    QCOMPARE(window_->windowTitle(), kTitle + "  [数据已停止更新，最后更新 10:00:00]");
    WindowCaption::setPart(window_.get(), "stale", "");
    QCOMPARE(window_->windowTitle(), kTitle);
}

// The page reads through a connection of its own, opened as the window opens the writer's:
// a damaged file is reported and left for the writer to set aside, and the page reads the
// fresh journal once there is one.
void JournalTabTest::aDamagedJournalIsReportedAndLeftToTheWriter() {
    const auto damagedFile = dir_->path() / "damaged.sqlite";
    const std::string damaged = std::string("SQLite format 3", 16) + std::string(8176, '\x5a');
    std::ofstream(damagedFile, std::ios::binary) << damaged;
    SettingsStore settings(dir_->path() / "config.ini");
    settings.set("journal", "url", damagedFile.string());
    struct : Logger {
        void log(const std::string&) override {}
    } logger;
    auto options = journalTabOptions(settings, dir_->path(), logger);
    options.poll = std::chrono::milliseconds(50);
    QTabWidget tabs;
    auto* page = installJournalTab(&tabs, options);
    auto* status = page->findChild<QLabel*>("Label_journalStatus");
    QVERIFY(QTest::qWaitFor([&] { return status->text().startsWith("无法读取报警记录:"); }, 3000));
    QCOMPARE(testing::readFile(damagedFile), damaged);
    for (const auto& f : std::filesystem::directory_iterator(dir_->path()))
        QVERIFY2(f.path().filename().string().find(".damaged-") == std::string::npos,
                 f.path().c_str());

    auto writer = openSqliteJournal(damagedFile, [](const std::string&) {});
    writer->insert(alarm(day(0) + " 12:00:00", "chicang", "持仓报警"));
    auto* rows = page->findChild<QTableWidget*>("ListView_journal");
    QVERIFY(QTest::qWaitFor([&] { return rows->rowCount() == 1; }, 3000));
    QVERIFY(status->text().isEmpty());
}

QTEST_MAIN(JournalTabTest)
#include "journal_tab_test.moc"
