/*
 * Drives the main window through Qt Test: its page layout and captions, how edits and check boxes
 * write the settings file, how a malformed file stops loading, how model changes reach labels and
 * lists, and how the embedded browsers follow tab visibility. Before each test, init makes a fresh
 * temporary folder and calls start. start builds a SettingsStore over that folder's config.ini, a
 * MonitorModel and a MainWindow that loads the settings. Calling start again rebuilds all three
 * over the same file, which is how tests check what a restart keeps. A fixed clock makes log
 * stamps predictable, and MessageDialog test mode lets tests collect dialogs through takeShown.
 */
#include "gui/window/main_window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <QCheckBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "core/base/clock.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"
#include "gui/base/file_chooser.h"
#include "gui/base/message_box.h"
#include "support/files.h"
#include "support/window_process.h"

using namespace vantrell;

class MainWindowTest : public QObject {
    Q_OBJECT
  public:
    // QTEST_MAIN calls initMain before the application object exists, which is where process-wide
    // window setup has to happen.
    static void initMain() { testing::prepareWindowProcess(); }

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndPages();
    void restoredWindowKeepsItsDesignSize();
    void controlsByObjectName_data();
    void controlsByObjectName();
    void hiddenControls();
    void listColumns_data();
    void listColumns();
    void helpTexts();
    void anchoredControlsGrowWithThePage();

    void firstStartCreatesConfigWithDefaults();
    void typingWritesOnEveryKeystroke();
    void eachFlagPositionBelongsToOneBox_data();
    void eachFlagPositionBelongsToOneBox();
    void interruptionSoundSwitchWritesHealthSound_data();
    void interruptionSoundSwitchWritesHealthSound();
    void phoneSettingFillsTheEdits_data();
    void phoneSettingFillsTheEdits();
    void applyButtonKeepsOnlyElevenCharacterNumbers_data();
    void applyButtonKeepsOnlyElevenCharacterNumbers();
    void signatureTakesEffectOnlyAfterRestart();
    void largeFundsLevelChangesBothCaptions();
    void malformedFlagStopsTheLoadButTheWindowOpens();
    void chooseButtonsStoreThePathOrNothing();
    void failedWriteIsLogged();

    void logLinesFromAnyThread();
    void modelChangesReachLabelsAndLists();
    void headerClickSortsSortableListsOnly();
    void showAndCloseRunTheHooks();
    void aBrowserIsVisibleOnlyWhileItsTabIsShown();
    void settingsPageNamesTheConfigFileInUse();
    void quoteProgramFilterShowsExeAndExecutables();

  private:
    void start();  // (re)creates store, model and window over the same folder
    std::string fileText() const;
    template <class T>
    T* find(const char* name) const {
        // qFatal ends the whole run instead of failing one test; callers use the pointer at once,
        // so a missing control would crash anyway.
        auto* w = form_->findChild<T*>(name);
        if (!w) qFatal("no control %s", name);
        return w;
    }
    void writeIni(const char* text) const;
    // A hidden page gets its resize event only when shown; deliver it now.
    static void resizePage(QWidget* page, QSize size) {
        const QSize old = page->size();
        page->resize(size);
        // The event carries the old size so the page sees a real change; sendEvent delivers it
        // synchronously, so geometry can be checked on the very next line.
        QResizeEvent event(size, old);
        QCoreApplication::sendEvent(page, &event);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    // The window is built from the store and the model, so cleanup and start reset it before them.
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<MonitorModel> model_;
    std::unique_ptr<SettingsStore> store_;
    // Every clock reading in the run returns this one fixed moment, whose formatted stamp the log
    // tests expect.
    FixedClock clock_{LocalDateTime{2014, 3, 5, 9, 31, 7}};
};

void MainWindowTest::initTestCase() {
    // Set once before any window exists, so every window built in the run is created with it.
    MainWindow::setBrowserNavigation(false);
    // clock_ lives as long as the test object, so the global clock stays valid for the whole run.
    Clock::setInstance(&clock_);
}

void MainWindowTest::init() {
    // Turned on per test and off again in cleanup, so dialogs shown by one test are never left on
    // for code outside the tests.
    MessageDialog::setTestMode(true);
    // Every settings write is flushed to the disk; a memory file system keeps that fast.
    const QString base = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath();
    // QTemporaryDir replaces the trailing XXXXXX with a unique suffix and removes the folder when
    // dir_ is reset.
    dir_ = std::make_unique<QTemporaryDir>(base + "/vantrell_main_window_XXXXXX");
    start();
}

void MainWindowTest::cleanup() {
    // The window goes first because it was built over the store and the model; the folder goes
    // last, once nothing uses config.ini.
    form_.reset();
    model_.reset();
    store_.reset();
    dir_.reset();
    // Clears a queued file choice that a test left unused, so it cannot answer a dialog in the
    // next test.
    FileChooser::setNextChoice(std::nullopt);
    MessageDialog::setTestMode(false);
}

void MainWindowTest::start() {
    // Same teardown order as cleanup; on the first call all three are empty and the resets do
    // nothing.
    form_.reset();
    model_.reset();
    store_.reset();
    // The path never changes between calls, so a rebuilt store reads what the previous window
    // wrote.
    store_ = std::make_unique<SettingsStore>(std::filesystem::path(dir_->path().toStdString()) /
                                             "config.ini");
    model_ = std::make_unique<MonitorModel>();
    form_ = std::make_unique<MainWindow>(*store_, *model_);
    // Tests that write config.ini before start rely on this call to move the file's values into
    // the controls.
    form_->loadSettings();
}

std::string MainWindowTest::fileText() const {
    // Reads the raw file so tests can look for exact key=value lines instead of parsed values.
    return testing::readFile(std::filesystem::path(dir_->path().toStdString()) / "config.ini");
}

void MainWindowTest::writeIni(const char* text) const {
    // The temporary stream is flushed and closed at the end of the statement, before start reads
    // the file.
    std::ofstream(std::filesystem::path(dir_->path().toStdString()) / "config.ini") << text;
}

void MainWindowTest::windowAndPages() {
    QCOMPARE(form_->objectName(), QString("Form1"));
    QCOMPARE(form_->windowTitle(), QString("Vantrell（单一监控版本，登陆账号不同，权限不同）1.0"));
    QVERIFY(form_->windowState() & Qt::WindowMaximized);
    QCOMPARE(form_->font().pixelSize(), 11);
    auto* pages = find<QTabWidget>("PageControl1");
    const QStringList names = {"TabSheet1", "TabSheet_set", "TabSheet9",
                               "TabSheet2", "TabSheet13",   "TabSheet4"};
    const QStringList captions = {"登陆设置", "设置", "监控", "客户维护", "财经日历", "日志"};
    QCOMPARE(pages->count(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(pages->widget(i)->objectName(), names[i]);
        QCOMPARE(pages->tabText(i), captions[i]);
    }
    // The window opens on the settings page, index 1, not on the first tab.
    QCOMPARE(pages->currentIndex(), 1);
    // Each browser is a direct child of its page, so its geometry follows that page.
    QVERIFY(form_->loginBrowser() &&
            form_->loginBrowser()->parentWidget()->objectName() == "TabSheet1");
    QVERIFY(form_->calendarBrowser() &&
            form_->calendarBrowser()->parentWidget()->objectName() == "TabSheet13");
    auto* memo = find<QPlainTextEdit>("Memo1");
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->parentWidget()->objectName(), QString("TabSheet4"));
    // The splitter stacks its two group boxes vertically with a 7-pixel handle between them.
    auto* split = form_->splitter();
    QCOMPARE(split->orientation(), Qt::Vertical);
    QCOMPARE(split->handleWidth(), 7);
    QCOMPARE(split->widget(0)->objectName(), QString("GroupBox10"));
    QCOMPARE(split->widget(1)->objectName(), QString("GroupBox11"));
    QCOMPARE(form_->button("Button7")->parentWidget()->objectName(), QString("Panel_hqsoft1"));
    QCOMPARE(form_->button("Button8")->parentWidget()->objectName(), QString("Panel_hqsoft2"));
    QCOMPARE(form_->button("Button1")->text(), QString("启动"));
}

void MainWindowTest::restoredWindowKeepsItsDesignSize() {
    form_->showNormal();
    // While restored, the window is locked to its design size, with minimum and maximum equal.
    QCOMPARE(form_->minimumSize(), QSize(1360, 758));
    QCOMPARE(form_->maximumSize(), QSize(1360, 758));
    form_->showMaximized();
    // Maximising lifts the maximum so the window can fill the screen.
    QCOMPARE(form_->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Both browsers take Ctrl+N away from the page.
    for (auto* view : {form_->loginBrowser(), form_->calendarBrowser()}) {
        // findChildren searches all descendants, so the shortcut may sit on the view itself or on
        // any widget below it.
        const auto shortcuts = view->findChildren<QShortcut*>();
        QVERIFY(std::any_of(shortcuts.begin(), shortcuts.end(), [](QShortcut* s) {
            return s->key() == QKeySequence(QKeySequence::New);
        }));
    }
}

void MainWindowTest::controlsByObjectName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");  // width/height 0: auto-sized, not checked
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("color");  // invalid: not checked
    const QColor none;
    // Login address bar
    QTest::newRow("GroupBox3") << "GroupBox3"
                               << "TabSheet1" << QRect(0, 0, 1349, 53) << "登陆地址设置" << 11
                               << false << none;
    // Coordinates are relative to the parent and assume the page client size that
    // controlsByObjectName gives every page before checking.
    QTest::newRow("Edit_loginurl")
        << "Edit_loginurl"
        << "GroupBox3" << QRect(68, 21, 593, 21) << "" << 11 << false << none;
    QTest::newRow("Button9") << "Button9"
                             << "GroupBox3" << QRect(667, 19, 75, 25) << "设置" << 11 << false
                             << none;
    QTest::newRow("Label35") << "Label35"
                             << "GroupBox3" << QRect(760, 24, 0, 0)
                             << "(注意:地址必须是http开头,如:http://xx.xx.xx.xx:2322/member/"
                                "logon.jsp.只有点击设置后方能生效!)"
                             << 11 << false << none;
    // Settings page: GroupBox5
    QTest::newRow("GroupBox5") << "GroupBox5"
                               << "TabSheet_set" << QRect(3, 3, 403, 254) << "" << 11 << false
                               << none;
    // A width of 0 means only the top-left corner is compared, because the label sizes itself to
    // its text.
    QTest::newRow("Label13") << "Label13"
                             << "GroupBox5" << QRect(55, 16, 0, 0) << "高低点报警:" << 11 << false
                             << none;
    QTest::newRow("Edit_dzbbaojing")
        << "Edit_dzbbaojing"
        << "GroupBox5" << QRect(128, 13, 121, 21) << "5" << 11 << false << none;
    QTest::newRow("CheckBox_kehuzijinyujing")
        << "CheckBox_kehuzijinyujing"
        << "GroupBox5" << QRect(265, 141, 50, 17) << "开启" << 11 << false << none;
    QTest::newRow("CheckBox_sms_chicangmingxi")
        << "CheckBox_sms_chicangmingxi"
        << "GroupBox5" << QRect(317, 110, 52, 17) << "短信" << 11 << false << none;
    // The 3 shown here matches the dazijinyujing=3 default that
    // firstStartCreatesConfigWithDefaults finds in the file.
    QTest::newRow("Edit_dazijinyujing")
        << "Edit_dazijinyujing"
        << "GroupBox5" << QRect(128, 224, 121, 21) << "3" << 11 << false << none;
    QTest::newRow("Label53") << "Label53"
                             << "GroupBox5" << QRect(264, 227, 0, 0) << "(元)" << 11 << false
                             << none;
    // GroupBox9, GroupBox12, the start button, the help text
    QTest::newRow("GroupBox9") << "GroupBox9"
                               << "TabSheet_set" << QRect(3, 269, 321, 138) << "短信平台设置" << 11
                               << false << none;
    // After a restart with a new stored signature this edit still shows this fixed text, as
    // signatureTakesEffectOnlyAfterRestart checks.
    QTest::newRow("Edit_smssign") << "Edit_smssign"
                                  << "GroupBox9" << QRect(62, 75, 187, 21) << "【Brellmont】" << 11
                                  << false << none;
    QTest::newRow("Button5") << "Button5"
                             << "GroupBox9" << QRect(174, 105, 75, 25) << "设置生效" << 11 << false
                             << none;
    QTest::newRow("GroupBox12") << "GroupBox12"
                                << "TabSheet_set" << QRect(3, 413, 321, 121) << "监控设置" << 11
                                << false << none;
    QTest::newRow("Label12") << "Label12"
                             << "GroupBox12" << QRect(16, 61, 0, 0) << "引入行情软件二" << 11
                             << false << none;
    QTest::newRow("Button6") << "Button6"
                             << "GroupBox12" << QRect(240, 78, 75, 25) << "选择" << 11 << false
                             << none;
    // The start button sits straight on the settings page, beside the group boxes rather than
    // inside one.
    QTest::newRow("Button1") << "Button1"
                             << "TabSheet_set" << QRect(418, 44, 75, 89) << "启动" << 11 << false
                             << none;
    // Monitoring page
    QTest::newRow("xianjia") << "xianjia"
                             << "GroupBox7" << QRect(18, 9, 0, 0) << "0" << 27 << true
                             << QColor(Qt::red);
    QTest::newRow("zuidi") << "zuidi"
                           << "GroupBox7" << QRect(154, 46, 0, 0) << "0" << 11 << false
                           << QColor(Qt::black);
    // Headline figures use 27-pixel bold text; fengxianlv below is only 11 pixels yet still bold,
    // so size and weight are checked separately.
    QTest::newRow("zongyingkui") << "zongyingkui"
                                 << "GroupBox8" << QRect(18, 9, 0, 0) << "--" << 27 << true
                                 << QColor(Qt::red);
    QTest::newRow("fengxianlv") << "fengxianlv"
                                << "GroupBox8" << QRect(142, 29, 0, 0) << "--" << 11 << true
                                << QColor(Qt::red);
    // The colour is given as an RGB triple, and the palette must match it exactly.
    QTest::newRow("chicangyingkui")
        << "chicangyingkui"
        << "GroupBox8" << QRect(68, 46, 0, 0) << "--" << 11 << false << QColor(219, 26, 215);
    QTest::newRow("meidianjiazhi")
        << "meidianjiazhi"
        << "GroupBox15" << QRect(79, 9, 0, 0) << "--" << 11 << false << QColor(Qt::red);
    QTest::newRow("Label38") << "Label38"
                             << "GroupBox15" << QRect(7, 44, 0, 0) << "今日总收入:" << 11 << false
                             << none;
    QTest::newRow("Label34") << "Label34"
                             << "GroupBox23" << QRect(114, 35, 0, 0) << "月开户:" << 11 << false
                             << none;
    QTest::newRow("GroupBox13") << "GroupBox13"
                                << "TabSheet9" << QRect(2, 166, 593, 166) << "" << 11 << false
                                << none;
    QTest::newRow("Label_jinrishouxufei")
        << "Label_jinrishouxufei"
        << "GroupBox13" << QRect(218, 53, 0, 0) << "--" << 11 << false << QColor(Qt::blue);
    // The 20 in this caption matches the dazijinedu=20 default; largeFundsLevelChangesBothCaptions
    // changes it to 30.
    QTest::newRow("Label_xwanzaixian")
        << "Label_xwanzaixian"
        << "GroupBox13" << QRect(433, 7, 0, 0) << "20万在线人:" << 11 << false << none;
    // GroupBox6 is nested inside GroupBox13, so its position is relative to that box, not to the
    // page.
    QTest::newRow("GroupBox6") << "GroupBox6"
                               << "GroupBox13" << QRect(1, 141, 591, 25) << "" << 11 << false
                               << none;
    QTest::newRow("Label_churujinchazhi")
        << "Label_churujinchazhi"
        << "GroupBox6" << QRect(383, 7, 0, 0) << "--" << 11 << false << none;
    QTest::newRow("GroupBox17") << "GroupBox17"
                                << "TabSheet9" << QRect(2, 332, 439, 229) << "持仓明细" << 11
                                << false << none;
    QTest::newRow("ListView_chicangmingxi")
        << "ListView_chicangmingxi"
        << "GroupBox17" << QRect(2, 15, 435, 212) << "" << 11 << false << none;
    QTest::newRow("GroupBox20") << "GroupBox20"
                                << "TabSheet9" << QRect(440, 567, 156, 162) << "出入金统计" << 11
                                << false << none;
    // At the 1352 by 730 page size this splitter spans x 600 to 1350 over the full height;
    // anchoredControlsGrowWithThePage checks that it grows with the page.
    QTest::newRow("RzSplitter1") << "RzSplitter1"
                                 << "TabSheet9" << QRect(600, 0, 750, 730) << "" << 11 << false
                                 << none;
    // Button7 lives on a panel, not on a page or group box; windowAndPages checks the same parent.
    QTest::newRow("Button7") << "Button7"
                             << "Panel_hqsoft1" << QRect(200, 69, 393, 89) << "打开行情软件1" << 11
                             << false << none;
    // Customer maintenance
    QTest::newRow("ListView_kehuweihu")
        << "ListView_kehuweihu"
        << "TabSheet2" << QRect(3, 3, 302, 724) << "" << 11 << false << none;
    // This label uses 12 pixels while the other rows use 11, so the size is read per control.
    QTest::newRow("Label1") << "Label1"
                            << "GroupBox1" << QRect(14, 3, 0, 0) << "1-1账号管理—客户维护：" << 12
                            << false << none;
}

void MainWindowTest::controlsByObjectName() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QColor, color);
    // The window is not shown: give every page its designed client size.
    auto* pages = find<QTabWidget>("PageControl1");
    // Every page gets the size because the rows span all pages; a hidden page would otherwise keep
    // the geometry from before its first resize.
    for (int i = 0; i < pages->count(); ++i) resizePage(pages->widget(i), {1352, 730});
    auto* w = form_->findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->parentWidget()->objectName(), parent);
    // Position is always compared; size only when the row gives a width.
    QCOMPARE(w->pos(), place.topLeft());
    if (place.width() > 0) QCOMPARE(w->size(), place.size());
    QString shown;
    // Only a label's first line is compared, so a multi-line help label is identified by its
    // heading line.
    if (auto* l = qobject_cast<QLabel*>(w))
        shown = l->text().section('\n', 0, 0);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        shown = e->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        shown = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        shown = g->title();
    QCOMPARE(shown, text);
    QCOMPARE(w->font().pixelSize(), pixelSize);
    QCOMPARE(w->font().bold(), bold);
    QVERIFY(w->font().families().contains("Tahoma"));
    // Rows that leave the colour invalid skip this check.
    if (color.isValid()) QCOMPARE(w->palette().color(QPalette::WindowText), color);
    // Never cut off: an auto-sized text fits its label.
    if (auto* l = qobject_cast<QLabel*>(w)) QVERIFY(l->width() >= l->sizeHint().width());
}

void MainWindowTest::hiddenControls() {
    // These controls exist but start hidden; maijia1 below shows that hiding is done per control.
    QVERIFY(find<QLabel>("Label10")->isHidden());
    QVERIFY(find<QLabel>("maijia2")->isHidden());
    QVERIFY(find<QGroupBox>("GroupBox24")->isHidden());
    QCOMPARE(find<QLabel>("L_benyuelishishouxufei")->text(), QString("--"));
    QVERIFY(!find<QLabel>("maijia1")->isHidden());
    // The headline labels carry a tooltip naming the figure.
    QCOMPARE(find<QLabel>("zongyingkui")->toolTip(), QString("总盈亏"));
    QCOMPARE(find<QLabel>("fengxianbaozhengjin")->toolTip(), QString("风险率"));
}

void MainWindowTest::listColumns_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("headers");
    // A width of 0 means the column must be hidden and its size is not checked.
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("chicanghuizong")
        << "ListView_chicanghuizong"
        << QStringList{"", "多均", "数量", "盈亏", "空均", "数量", "盈亏", "单差", "盈亏"}
        << QList<int>{30, 40, 40, 50, 40, 40, 50, 40, 50};
    // This list has two IP headers: the first is hidden and the second is 80 pixels wide.
    QTest::newRow("zaixianjiankong")
        << "ListView_zaixianjiankong" << QStringList{"", "名字", "IP", "IP"}
        << QList<int>{0, 50, 0, 80};
    QTest::newRow("kehuzijinchaxun")
        << "ListView_kehuzijinchaxun"
        << QStringList{"",       "名称",   "期初",   "出入金", "现盈亏", "平盈亏", "持盈亏",
                       "手续费", "占用金", "可用金", "当前",   "风险",   "机构"}
        << QList<int>{25, 50, 0, 0, 50, 48, 48, 0, 48, 48, 48, 45, 0};
    QTest::newRow("kehuchurujin") << "ListView_kehuchurujin"
                                  << QStringList{"", "时间", "名称", "类型", "金额", "状态"}
                                  << QList<int>{0, 0, 50, 0, 70, 0};
    QTest::newRow("kehuweihu") << "ListView_kehuweihu"
                               << QStringList{"", "名称", "机构", "激活时间", "可用资金"}
                               << QList<int>{30, 50, 50, 70, 75};
}

void MainWindowTest::listColumns() {
    QFETCH(QString, name);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, widths);
    auto* view = form_->findChild<QTreeView*>(name);
    QVERIFY(view);
    // The header count must equal the model's column count, so hidden columns still exist in the
    // model.
    QCOMPARE(view->model()->columnCount(), headers.size());
    for (int c = 0; c < headers.size(); ++c) {
        QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        // Hidden exactly when the row's width is 0, visible otherwise.
        QCOMPARE(view->isColumnHidden(c), widths[c] == 0);
        if (widths[c] > 0) QCOMPARE(view->header()->sectionSize(c), widths[c]);
    }
}

void MainWindowTest::helpTexts() {
    const QStringList lines = find<QLabel>("Label54")->text().split('\n');
    // Blank lines count, so 36 includes separators such as the empty line at index 3.
    QCOMPARE(lines.size(), 36);
    QCOMPARE(lines[0], QString("1、高低点报警："));
    QCOMPARE(lines[3], QString());
    // This line embeds the stored mobileip value, so the help text is built from settings rather
    // than fixed.
    QCOMPARE(lines[5], QString("   当有相同的IP登陆时，自动报警（手机登陆的IP是固定的，") +
                           QString::fromStdString(store_->get("mobileip")) + " 当遇到此IP一样");
    // Whitespace is compared exactly, down to the trailing tab.
    QCOMPARE(lines[30], QString("   直接读出来，默认是3万。\t"));
    QCOMPARE(
        lines[35],
        QString("   手机号修改成选择短信后用来接收短信的号码。短信签名：发送短信时最后的署名。"));
    const QStringList help = find<QLabel>("Label1")->text().split('\n');
    // Label1 has 11 lines; controlsByObjectName compares only its first.
    QCOMPARE(help.size(), 11);
    QCOMPARE(help[1], QString("实时统计激活时间的为今日开户数   [判重条件：交易帐号]"));
    QCOMPARE(help[5], QString("1、\t统计目前“正常”的所有账号，正常的账号即为总开户数"));
    QCOMPARE(help[10], QString("     即为有资金账户"));
}

void MainWindowTest::anchoredControlsGrowWithThePage() {
    struct Grown {
        const char* name;
        QRect place;
    };
    // The page grows by 200 in each direction from 1352 by 730.
    resizePage(find<QWidget>("TabSheet9"), {1552, 930});
    // Controls anchored right and bottom grow with the page: the splitter widens from 750 to 950,
    // and its height goes from 730 to 930. GroupBox2 and GroupBox20 keep their tops and gain 200
    // in height (164 to 364, 162 to 362). GroupBox17, anchored top-left only, keeps its exact
    // geometry.
    for (const auto& g :
         {Grown{"RzSplitter1", {600, 0, 950, 930}}, Grown{"GroupBox2", {3, 565, 439, 364}},
          Grown{"GroupBox20", {440, 567, 156, 362}}, Grown{"GroupBox17", {2, 332, 439, 229}}})
        QCOMPARE(find<QWidget>(g.name)->geometry(), g.place);
    // The list fills its growing box (the hidden box's own resize event is pending as well).
    resizePage(find<QWidget>("GroupBox2"), {439, 364});
    // The list keeps a 2-pixel side margin and a 15-pixel top inside the 439 by 364 box: 439 minus
    // 4 gives 435, and 364 minus 17 gives 347.
    QCOMPARE(find<QWidget>("ListView_kehuzijinchaxun")->geometry(), QRect(2, 15, 435, 347));
    resizePage(find<QWidget>("TabSheet1"), {1552, 930});
    // The address group box follows the page width: 1349 at design size, 1549 now.
    QCOMPARE(find<QWidget>("GroupBox3")->geometry(), QRect(0, 0, 1549, 53));
    resizePage(find<QWidget>("TabSheet2"), {1552, 930});
    // The customer list keeps its width and grows only in height, from 724 to 924.
    QCOMPARE(find<QWidget>("ListView_kehuweihu")->geometry(), QRect(3, 3, 302, 924));
}

void MainWindowTest::firstStartCreatesConfigWithDefaults() {
    // init ran start on an empty folder, so the file holds only what the store and window wrote by
    // themselves.
    const std::string text = fileText();
    // Each key is matched with its newline, so dazijinedu=20 cannot be matched by a longer value
    // such as 200.
    for (const char* line : {"dzbjingbao=5", "ipyujing=泰安", "meidianjiazhiyujing=1000",
                             "chicangyujing=10", "kehuzijinyujing=10000", "churujinyujing=10000",
                             "dazijinedu=20", "dazijinyujing=3", "setyujing=111111", "setsms=1111"})
        QVERIFY2(text.find(std::string(line) + "\n") != std::string::npos, line);
    QCOMPARE(find<QLineEdit>("Edit_loginurl")->text(), QString());
    QCOMPARE(find<QLineEdit>("Edit_phoneno1")->text(), QString("110"));
    QCOMPARE(store_->alarmFlags(), std::string("111111"));
    // The calendar browser asks for the store's default address for the cjrl key in the web
    // section.
    QCOMPARE(form_->calendarBrowser()->property("requestedUrl").toString(),
             QString::fromStdString(SettingsStore::defaultValue("web", "cjrl")));
    // A clean first start shows no dialog at all.
    QVERIFY(MessageDialog::takeShown().empty());
}

void MainWindowTest::typingWritesOnEveryKeystroke() {
    auto* edit = find<QLineEdit>("Edit_chicangyujing");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // A fresh store over the same file sees each change, so every keystroke reaches the disk at
    // once; an emptied edit stores an empty value.
    QCOMPARE(SettingsStore(store_->file()).get("chicangyujing"), std::string());
    QTest::keyClick(edit, '2');
    QCOMPARE(SettingsStore(store_->file()).get("chicangyujing"), std::string("2"));
    QTest::keyClick(edit, '5');
    QCOMPARE(SettingsStore(store_->file()).get("chicangyujing"), std::string("25"));
    auto* place = find<QLineEdit>("Edit_ipyujing");
    // end(false) moves the cursor to the end without selecting, so the character is appended to
    // the default rather than replacing it.
    place->end(false);
    // Key_unknown with text inserts a character that has no key code of its own, appending it to
    // the default place name.
    QTest::sendKeyEvent(QTest::Click, place, Qt::Key_unknown, QString("市"), Qt::NoModifier);
    // Restarting rebuilds everything from the file, proving both edits were stored and are loaded
    // back.
    start();
    QCOMPARE(find<QLineEdit>("Edit_chicangyujing")->text(), QString("25"));
    QCOMPARE(find<QLineEdit>("Edit_ipyujing")->text(), QString("泰安市"));
}

void MainWindowTest::eachFlagPositionBelongsToOneBox_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("position");
    // Each row names one box (as its data tag), the flag string holding it, its index in that
    // string, and its switch; the other kind's column is -1.
    QTest::addColumn<int>("alarm");  // AlarmSwitch, or -1
    QTest::addColumn<int>("sms");    // SmsSwitch, or -1
    const auto alarm = [](const char* box, int position, AlarmSwitch s) {
        QTest::newRow(box) << "setyujing" << position << static_cast<int>(s) << -1;
    };
    const auto sms = [](const char* box, int position, SmsSwitch s) {
        QTest::newRow(box) << "setsms" << position << -1 << static_cast<int>(s);
    };
    alarm("CheckBox_dzbbaojing", 0, AlarmSwitch::HighLow);
    alarm("CheckBox_ipyujing", 1, AlarmSwitch::IpWarning);
    alarm("CheckBox_meidianjiazhiyujing", 2, AlarmSwitch::PointValue);
    alarm("CheckBox_chicangyujing", 3, AlarmSwitch::Positions);
    alarm("CheckBox_kehuzijinyujing", 4, AlarmSwitch::CustomerFunds);
    alarm("CheckBox_churujinyujing", 5, AlarmSwitch::Transfers);
    // The SMS string runs in another order than the boxes on the page.
    sms("CheckBox_sms_chicangmingxi", 0, SmsSwitch::PositionDetails);
    sms("CheckBox_sms_meidianjiazhi", 1, SmsSwitch::PointValue);
    sms("CheckBox_sms_churujin", 2, SmsSwitch::Transfers);
    sms("CheckBox_sms_dazijin", 3, SmsSwitch::LargeFunds);
}

// One position off in the file unticks exactly its box and its switch; ticking and unticking
// that box writes that position alone, and the window started again reads it back.
void MainWindowTest::interruptionSoundSwitchWritesHealthSound_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("on");
    // An empty file means no health section at all, and the box must then start ticked.
    QTest::newRow("default on") << "" << true;
    QTest::newRow("switched off before") << "[health]\nsound=0\n" << false;
    QTest::newRow("switched on before") << "[health]\nsound=1\n" << true;
}

// The box shows [health] sound and writes it the moment it is clicked, each way.
void MainWindowTest::interruptionSoundSwitchWritesHealthSound() {
    QFETCH(QString, ini);
    QFETCH(bool, on);
    writeIni(qPrintable(ini));
    start();
    auto* box = find<QCheckBox>("CheckBox_zhongduan");
    QCOMPARE(box->text(), QStringLiteral("监控中断"));
    QCOMPARE(box->isChecked(), on);
    // Two clicks per row: the first flips the box to the opposite state and the second flips it
    // back, and the file holds 1 or 0 right after each.
    for (const bool now : {!on, on}) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(box->isChecked(), now);
        QCOMPARE(SettingsStore(store_->file()).get("health", "sound"),
                 std::string(now ? "1" : "0"));
    }
}

void MainWindowTest::eachFlagPositionBelongsToOneBox() {
    QFETCH(QString, key);
    QFETCH(int, position);
    QFETCH(int, alarm);
    QFETCH(int, sms);
    const char* const boxes[] = {"CheckBox_dzbbaojing",          "CheckBox_ipyujing",
                                 "CheckBox_meidianjiazhiyujing", "CheckBox_chicangyujing",
                                 "CheckBox_kehuzijinyujing",     "CheckBox_churujinyujing",
                                 "CheckBox_sms_chicangmingxi",   "CheckBox_sms_meidianjiazhi",
                                 "CheckBox_sms_churujin",        "CheckBox_sms_dazijin"};
    // The data tag is the box name, so the row's own box can be looked up without a separate
    // column.
    const std::string box = QTest::currentDataTag();
    std::string alarmFlags = "111111", smsFlags = "1111";
    (key == "setyujing" ? alarmFlags : smsFlags)[static_cast<std::size_t>(position)] = '0';
    const std::string ini = "[config]\nsetyujing=" + alarmFlags + "\nsetsms=" + smsFlags + "\n";
    writeIni(ini.c_str());
    start();
    QVERIFY(MessageDialog::takeShown().empty());
    for (const char* name : boxes)
        QVERIFY2(find<QCheckBox>(name)->isChecked() == (box != name), name);
    // With on false, every switch except the row's own must be on. Because the other kind's index
    // is -1, no switch of that kind matches, so all of them must be on.
    const auto switchesOn = [&](bool on) {
        for (int s = 0; s < 6; ++s)
            QVERIFY(store_->alarmOn(static_cast<AlarmSwitch>(s)) == (on || s != alarm));
        for (int s = 0; s < 4; ++s)
            QVERIFY(store_->smsOn(static_cast<SmsSwitch>(s)) == (on || s != sms));
    };
    switchesOn(false);

    auto* target = find<QCheckBox>(box.c_str());
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, target->height() / 2));
    // Ticking the box writes its position back, giving all ones in both strings.
    QCOMPARE(SettingsStore(store_->file()).get("setyujing"), std::string("111111"));
    QCOMPARE(SettingsStore(store_->file()).get("setsms"), std::string("1111"));
    switchesOn(true);
    // Unticking restores exactly the one-zero string the row began with.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, target->height() / 2));
    QCOMPARE(SettingsStore(store_->file()).get("setyujing"), alarmFlags);
    QCOMPARE(SettingsStore(store_->file()).get("setsms"), smsFlags);
    switchesOn(false);

    // After a restart the boxes, the switches and the stored strings all read the unticked
    // position back.
    start();
    for (const char* name : boxes)
        QVERIFY2(find<QCheckBox>(name)->isChecked() == (box != name), name);
    switchesOn(false);
    QCOMPARE(store_->alarmFlags(), alarmFlags);
    QCOMPARE(store_->smsFlags(), smsFlags);
}

void MainWindowTest::phoneSettingFillsTheEdits_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("two numbers") << "13800000001,13900000002"
                                 << "13800000001"
                                 << "13900000002";
    QTest::newRow("one number") << "13800000001"
                                << "13800000001"
                                << "";
    // Only the first comma splits: everything after it, commas included, goes into the second
    // edit.
    QTest::newRow("split at the first comma") << "1,2,3"
                                              << "1"
                                              << "2,3";
}

void MainWindowTest::phoneSettingFillsTheEdits() {
    QFETCH(QString, stored);
    QFETCH(QString, first);
    QFETCH(QString, second);
    writeIni(("[config]\nphoneno=" + stored.toStdString() + "\n").c_str());
    start();
    QCOMPARE(find<QLineEdit>("Edit_phoneno1")->text(), first);
    QCOMPARE(find<QLineEdit>("Edit_phoneno2")->text(), second);
    // The store keeps the unsplit setting exactly as the file holds it.
    QCOMPARE(QString::fromStdString(store_->phoneSetting()), stored);
}

void MainWindowTest::applyButtonKeepsOnlyElevenCharacterNumbers_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("stored");
    QTest::newRow("both") << "13800000001"
                          << "13900000002"
                          << "13800000001,13900000002";
    // A ten-digit number is dropped while the valid first one is kept alone, without a comma.
    QTest::newRow("second ten digits") << "13800000001"
                                       << "1390000000"
                                       << "13800000001";
    // The first number, at twelve characters, is dropped, so the second is stored alone.
    QTest::newRow("first too long") << "138000000012"
                                    << "13900000002"
                                    << "13900000002";
    // The default 110 and an empty edit are both dropped, leaving an empty setting.
    QTest::newRow("neither") << "110"
                             << ""
                             << "";
}

void MainWindowTest::applyButtonKeepsOnlyElevenCharacterNumbers() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, stored);
    find<QLineEdit>("Edit_phoneno1")->setText(first);
    find<QLineEdit>("Edit_phoneno2")->setText(second);
    // Only the apply button stores the numbers; setText alone writes nothing for these edits.
    QTest::mouseClick(form_->button("Button5"), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(SettingsStore(store_->file()).get("phoneno")), stored);
    QCOMPARE(QString::fromStdString(store_->phoneSetting()), stored);
}

void MainWindowTest::signatureTakesEffectOnlyAfterRestart() {
    find<QLineEdit>("Edit_smssign")->setText("【新签名】");
    QTest::mouseClick(form_->button("Button5"), Qt::LeftButton);
    QCOMPARE(SettingsStore(store_->file()).get("smssign"), std::string("【新签名】"));
    // The new signature is in the file, but the running store still reports none until it is
    // rebuilt.
    QCOMPARE(store_->smsSignature(), std::string());
    start();
    QCOMPARE(store_->smsSignature(), std::string("【新签名】"));
    // After the restart the store holds the new signature, yet the edit shows its fixed text
    // again, not the stored value.
    QCOMPARE(find<QLineEdit>("Edit_smssign")->text(), QString("【Brellmont】"));
}

void MainWindowTest::largeFundsLevelChangesBothCaptions() {
    auto* edit = find<QLineEdit>("Edit_dazijinedujiankong");
    edit->selectAll();
    // selectAll makes the typed 30 replace the default 20 rather than extend it.
    QTest::keyClicks(edit, "30");
    QCOMPARE(find<QLabel>("Label_xwanzaixian")->text(), QString("30万在线人:"));
    QCOMPARE(find<QLabel>("Label_xwanzaixianjin")->text(), QString("30万在线金:"));
    // The model's caption text changes too, not only the labels.
    QCOMPARE(model_->text(Figure::LargeFundsPeopleCaption), std::string("30万在线人:"));
    QCOMPARE(SettingsStore(store_->file()).get("dazijinedu"), std::string("30"));
    start();
    // After a restart the caption is rebuilt from the stored level.
    QCOMPARE(find<QLabel>("Label_xwanzaixianjin")->text(), QString("30万在线金:"));
}

void MainWindowTest::malformedFlagStopsTheLoadButTheWindowOpens() {
    // The x at position 2 of setyujing makes the load fail there. Settings applied before the
    // flags stay applied, and everything handled after them is left empty, unticked or
    // unrequested.
    writeIni(
        "[config]\nloginurl=http://h/member/logon.jsp\nsetyujing=11x111\nphoneno=13800000001\n"
        "dazijinyujing=7\nsmssign=S\n[web]\ncjrl=http://cal/\n");
    // Drains dialogs from earlier starts so that only this load's error is counted.
    MessageDialog::takeShown();
    start();
    const auto shown = MessageDialog::takeShown();
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].kind, MessageDialog::Kind::Error);
    QCOMPARE(shown[0].text, QString("'x' is not a valid integer value"));
    // Before the bad character: applied.
    QCOMPARE(find<QLineEdit>("Edit_loginurl")->text(), QString("http://h/member/logon.jsp"));
    QCOMPARE(find<QLineEdit>("Edit_churujinyujing")->text(), QString("10000"));
    // Position 1 comes before the bad character, so its box is ticked; position 2 is where loading
    // stopped.
    QVERIFY(find<QCheckBox>("CheckBox_ipyujing")->isChecked());
    // From it on: not applied.
    QVERIFY(!find<QCheckBox>("CheckBox_meidianjiazhiyujing")->isChecked());
    QVERIFY(!find<QCheckBox>("CheckBox_sms_dazijin")->isChecked());
    // The Transfers flag in the file is 1, but the load stopped before it, so the switch stays
    // off.
    QVERIFY(!store_->alarmOn(AlarmSwitch::Transfers));
    QCOMPARE(find<QLineEdit>("Edit_phoneno1")->text(), QString());
    QCOMPARE(store_->phoneSetting(), std::string());  // no SMS to numbers the window hides
    QCOMPARE(find<QLineEdit>("Edit_dazijinyujing")->text(), QString());
    QCOMPARE(store_->smsSignature(), std::string("S"));  // read with the file, not applied late
    // The calendar address in the web section is never requested, while the login address read
    // earlier is.
    QVERIFY(!form_->calendarBrowser()->property("requestedUrl").isValid());
    QCOMPARE(form_->loginBrowser()->property("requestedUrl").toString(),
             QString("http://h/member/logon.jsp"));
    // Even after the failed load, the window opens on the settings page.
    QCOMPARE(find<QTabWidget>("PageControl1")->currentIndex(), 1);
}

void MainWindowTest::chooseButtonsStoreThePathOrNothing() {
    // The queued choice answers the next file dialog, so no real dialog opens.
    FileChooser::setNextChoice(QString("/opt/quotes/terminal.exe"));
    QTest::mouseClick(form_->button("Button4"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>("Edit_hqsoft1")->text(), QString("/opt/quotes/terminal.exe"));
    QCOMPARE(SettingsStore(store_->file()).get("hqsoft1"), std::string("/opt/quotes/terminal.exe"));
    // An empty string stands for a cancelled dialog and must leave both the edit and the file as
    // they were.
    FileChooser::setNextChoice(QString());  // cancelled
    QTest::mouseClick(form_->button("Button4"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>("Edit_hqsoft1")->text(), QString("/opt/quotes/terminal.exe"));
    FileChooser::setNextChoice(QString("/opt/quotes/second"));
    QTest::mouseClick(form_->button("Button6"), Qt::LeftButton);
    QCOMPARE(SettingsStore(store_->file()).get("hqsoft2"), std::string("/opt/quotes/second"));
    // The quote-program edits have no change handler: typing stores nothing.
    find<QLineEdit>("Edit_hqsoft1")->setText("typed");
    QCOMPARE(SettingsStore(store_->file()).get("hqsoft1"), std::string("/opt/quotes/terminal.exe"));
}

void MainWindowTest::failedWriteIsLogged() {
    const std::string before = fileText();
    // A folder in place of the lock file blocks every save.
    const auto blocker = std::filesystem::path(store_->file().string() + ".lock");
    // Removes a plain lock file first, if one is there, so the folder can be created in its place.
    std::filesystem::remove(blocker);
    std::filesystem::create_directories(blocker);
    // Changing the edit triggers a save, which fails while the folder blocks it.
    find<QLineEdit>("Edit_dzbbaojing")->setText("9");
    // The blocker is gone before the checks, so the file read that follows is not itself blocked.
    std::filesystem::remove_all(blocker);
    QCOMPARE(fileText(), before);
    // The failure appears as a log line stamped with the fixed clock time.
    QVERIFY(form_->logView()->toPlainText().contains("2014-03-05 09:31:07=>无法写入配置文件"));
}

void MainWindowTest::logLinesFromAnyThread() {
    form_->log("启动开始...");
    // join returns only after the worker's log call is done.
    std::thread worker([this] { form_->log("从线程"); });
    worker.join();
    // QTRY_COMPARE processes events while it waits, so a line handed over from the worker through
    // the event loop still arrives, in order after the first.
    QTRY_COMPARE(form_->logView()->toPlainText(),
                 QString("2014-03-05 09:31:07=>启动开始...\n2014-03-05 09:31:07=>从线程"));
}

void MainWindowTest::modelChangesReachLabelsAndLists() {
    model_->setText(Figure::Price, "3891.5");
    model_->setColor(Figure::TotalProfit, colors::green);
    model_->setFontSize(Figure::PointValue, 12);
    auto& rows = model_->list("ListView_zaixianjiankong").rows;
    rows.push_back({"1", {"张三", "1.2.3.4", "泰安", "1001", "red"}});
    // touchList marks the list as changed; refreshModel then moves the model's texts, colours,
    // sizes and rows into the window.
    model_->touchList("ListView_zaixianjiankong");
    form_->refreshModel();
    auto* price = find<QLabel>("xianjia");
    QCOMPARE(price->text(), QString("3891.5"));
    // After a text change the label still fits its new text.
    QVERIFY(price->width() >= price->sizeHint().width());
    QCOMPARE(find<QLabel>("zongyingkui")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The model's size 12 shows as 16 pixels, so the window converts the size rather than copying
    // it.
    QCOMPARE(find<QLabel>("meidianjiazhi")->font().pixelSize(), 16);
    auto* items = find<QTreeView>("ListView_zaixianjiankong")->model();
    QCOMPARE(items->rowCount(), 1);
    QCOMPARE(items->columnCount(), 4);
    QCOMPARE(items->index(0, 0).data().toString(), QString("1"));
    // The second column is hidden in the view but still holds its data in the model.
    QCOMPARE(items->index(0, 2).data().toString(), QString("1.2.3.4"));  // hidden column
    QCOMPARE(items->index(0, 3).data().toString(), QString("泰安"));
    // Clearing the rows and touching the list again empties the view on the next refresh.
    rows.clear();
    model_->touchList("ListView_zaixianjiankong");
    form_->refreshModel();
    QCOMPARE(items->rowCount(), 0);
}

void MainWindowTest::headerClickSortsSortableListsOnly() {
    form_->show();
    // The window is shown and switched to the monitoring page so the list headers are laid out and
    // can take clicks.
    form_->pageControl()->setCurrentIndex(2);
    auto clickHeader = [this](const char* list, int column) {
        auto* header = find<QTreeView>(list)->header();
        // Clicks the middle of the section, 5 pixels down inside the header viewport.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    clickHeader("ListView_chicangmingxi", 5);
    QCOMPARE(model_->list("ListView_chicangmingxi").sort.column, 5);
    clickHeader("ListView_kehuzijinchaxun", 4);
    QCOMPARE(model_->list("ListView_kehuzijinchaxun").sort.column, 4);
    clickHeader("ListView_kehuchurujin", 4);
    QCOMPARE(model_->list("ListView_kehuchurujin").sort.column, 4);
    clickHeader("ListView_chicanghuizong", 3);
    // A click on this list leaves the sort column at 0, so its headers do not sort.
    QCOMPARE(model_->list("ListView_chicanghuizong").sort.column, 0);
}

void MainWindowTest::showAndCloseRunTheHooks() {
    int shows = 0;
    form_->onFirstShow = [&] {
        ++shows;
        // The hook throws to show that a failure in it becomes an error dialog instead of escaping
        // show.
        throw std::runtime_error("无法连接更新服务器");
    };
    bool closed = false;
    form_->onClose = [&] { closed = true; };
    form_->show();
    form_->hide();
    form_->show();
    // Showing again after hide does not rerun the first-show hook.
    QCOMPARE(shows, 1);
    const auto shown = MessageDialog::takeShown();
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].text, QString("无法连接更新服务器"));
    // close accepts, runs the close hook, and destroys both browsers so that no web view remains.
    QVERIFY(form_->close());
    QVERIFY(closed);
    QVERIFY(!form_->loginBrowser());
    QVERIFY(!form_->calendarBrowser());
    QVERIFY(!form_->findChild<QWebEngineView*>());
}

// A page whose tab is not shown, or whose window is minimised, is hidden from the browser engine,
// which then paints no frames for it; it stays active (scripts running) so the back office
// session goes on. The view tells the engine on showing it after an event-loop turn.
void MainWindowTest::aBrowserIsVisibleOnlyWhileItsTabIsShown() {
    auto* pages = form_->pageControl();
    QWebEnginePage* login = form_->loginBrowser()->page();
    QWebEnginePage* calendar = form_->calendarBrowser()->page();
    form_->show();
    // Visibility is only meaningful once the window is really exposed on screen.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Each step picks a tab by caption and a window state, then gives the visibility expected for
    // each browser page.
    const struct {
        const char* tab;
        Qt::WindowState state;
        bool login;
        bool calendar;
    } steps[] = {
        {"设置", Qt::WindowMaximized, false, false},
        {"登陆设置", Qt::WindowMaximized, true, false},
        {"监控", Qt::WindowMaximized, false, false},
        {"财经日历", Qt::WindowMaximized, false, true},
        {"登陆设置", Qt::WindowMaximized, true, false},
        {"登陆设置", Qt::WindowMinimized, false, false},
        {"登陆设置", Qt::WindowMaximized, true, false},
        {"日志", Qt::WindowMaximized, false, false},
    };
    for (const auto& s : steps) {
        const QString tab = QString::fromUtf8(s.tab);
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == tab) pages->setCurrentIndex(i);
        form_->setWindowState(s.state);
        QCOMPARE(pages->tabText(pages->currentIndex()), tab);
        // QTRY waits through the event-loop turn after which the view tells the engine.
        QTRY_COMPARE(login->isVisible(), s.login);
        QTRY_COMPARE(calendar->isVisible(), s.calendar);
        QTest::qWait(50);  // a late change would show here
        QCOMPARE(login->isVisible(), s.login);
        QCOMPARE(calendar->isVisible(), s.calendar);
        // Both pages stay active in every step, whether they are visible or not.
        for (auto* page : {login, calendar})
            QCOMPARE(page->lifecycleState(), QWebEnginePage::LifecycleState::Active);
    }
}

// The settings page names the config.ini in use, as text that can be selected.
void MainWindowTest::settingsPageNamesTheConfigFileInUse() {
    auto* label = find<QLabel>("Label_configfile");
    QCOMPARE(label->parentWidget()->objectName(), QString("TabSheet_set"));
    // The label shows the full path of the file the store was built over.
    QCOMPARE(label->text(), "配置文件:" + dir_->path() + "/config.ini");
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
}

void MainWindowTest::quoteProgramFilterShowsExeAndExecutables() {
    QTemporaryDir dir;
    auto touch = [&](const QString& name, bool exec) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        if (exec) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // This name has an uppercase extension and no execute bit.
    touch("mt4.EXE", false);
    // This file has no extension but is executable by its owner.
    touch("quotes", true);
    touch("notes.txt", false);
    // The subfolder should pass the filter so that the user can still browse into it.
    QDir(dir.path()).mkdir("sub");
    QFileSystemModel fs;
    QSignalSpy loaded(&fs, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = fs.setRootPath(dir.path());
    QuoteProgramFilter filter;
    filter.setSourceModel(&fs);
    // QFileSystemModel fills rows in the background, so the test waits until all four entries are
    // present.
    QTRY_COMPARE(fs.rowCount(root), 4);
    QStringList shown;
    // The root has to be mapped into the proxy before its rows can be counted there.
    const QModelIndex proxyRoot = filter.mapFromSource(root);
    for (int r = 0; r < filter.rowCount(proxyRoot); ++r)
        shown << filter.index(r, 0, proxyRoot).data().toString();
    // Sorted because the proxy's row order is not what is being tested.
    shown.sort();
    QCOMPARE(shown, (QStringList{"mt4.EXE", "quotes", "sub"}));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
