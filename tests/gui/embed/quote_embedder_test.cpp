// The quote-program panels on a real X server (the suite runs under its own Xvfb), with the
// fixture program standing in for the quote programs.
#include "gui/embed/quote_embedder.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "gui/embed/window_host_x11.h"
#include "support/files.h"

using namespace vantrell;
using namespace std::chrono_literals;

namespace {

// Reads the server's view of windows on a connection of its own.
class Probe {
  public:
    // xcb_connect with a null display name uses the DISPLAY environment variable, so this
    // connection is separate from Qt's and from the host under test.
    Probe() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Probe() { xcb_disconnect(c_); }

    // The window's parent as the server sees it, or 0 when the query fails, for example because
    // the window no longer exists.
    xcb_window_t parent(WindowId w) {
        auto* r =
            xcb_query_tree_reply(c_, xcb_query_tree(c_, static_cast<xcb_window_t>(w)), nullptr);
        const xcb_window_t p = r ? r->parent : 0;
        free(r);
        return p;
    }
    // The server's width and height of the window, or an invalid QSize when the query fails.
    QSize size(WindowId w) {
        auto* r =
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, static_cast<xcb_window_t>(w)), nullptr);
        const QSize s = r ? QSize(r->width, r->height) : QSize();
        free(r);
        return s;
    }

  private:
    xcb_connection_t* c_;
};

// The "监控" page as far as the quote panels go: figures on the left, RzSplitter1 on the right.
class StandIn : public QWidget {
  public:
    // Lays out the monitor page: three tabs with "监控" current, a 600 px group on the left, and a
    // vertical splitter holding two panes that start at 293 and 430.
    StandIn() {
        resize(1360, 758);
        setWindowTitle("Vantrell");
        auto* tabs = new QTabWidget(this);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(tabs);
        auto* page = new QWidget;
        tabs->addTab(new QWidget, "登陆设置");
        tabs->addTab(new QWidget, "设置");
        tabs->addTab(page, "监控");
        tabs->setCurrentWidget(page);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        auto* left = new QGroupBox("持仓明细");
        left->setFixedWidth(600);
        auto* leftLayout = new QVBoxLayout(left);
        leftLayout->addWidget(new QLabel("现价 --    总盈亏 --    每点价值 --"));
        leftLayout->addStretch();
        row->addWidget(left);

        splitter = new QSplitter(Qt::Vertical);
        splitter->setObjectName("RzSplitter1");
        splitter->setHandleWidth(7);
        splitter->addWidget(pane("GroupBox10", "Panel_hqsoft1", "Button7", "打开行情软件1",
                                 QPoint(200, 69), panel1, button7));
        splitter->addWidget(pane("GroupBox11", "Panel_hqsoft2", "Button8", "打开行情软件2",
                                 QPoint(208, 77), panel2, button8));
        splitter->setSizes({293, 430});
        row->addWidget(splitter, 1);
    }

    QSplitter* splitter = nullptr;
    QWidget* panel1 = nullptr;
    QWidget* panel2 = nullptr;
    QPushButton* button7 = nullptr;
    QPushButton* button8 = nullptr;

  private:
    // Builds one group box holding a panel with a button on it, and returns the panel and button
    // through the reference parameters.
    static QGroupBox* pane(const char* box, const char* panelName, const char* buttonName,
                           const char* text, QPoint at, QWidget*& panel, QPushButton*& button) {
        auto* group = new QGroupBox("可以引入其他的行情软件");
        group->setObjectName(box);
        auto* layout = new QVBoxLayout(group);
        layout->setContentsMargins(2, 15, 2, 2);
        panel = new QWidget;
        panel->setObjectName(panelName);
        layout->addWidget(panel);
        button = new QPushButton(text, panel);
        button->setObjectName(buttonName);
        button->setGeometry(QRect(at, QSize(393, 89)));
        return group;
    }
};

// Signal 0 only checks that the process exists; ESRCH means no such process is left.
bool processGone(ProcessId pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

std::string readFile(const QString& path) { return testing::readFile(path.toStdString()); }

}  // namespace

class QuoteEmbedderTest : public QObject {
    Q_OBJECT

  private:
    // A program file that starts the fixture with `args`, in a folder whose name has a space.
    QString program(const QString& name, const QString& args) {
        // The script ends by exec'ing the fixture, so the started process ID is the fixture's own.
        // The folder name holds a space, and args go to the shell unquoted, so callers quote any
        // paths inside args themselves, as the --mark tests do.
        const QString path = dir_ + "/" + name;
        std::ofstream(path.toStdString())
            << "#!/bin/sh\nexec '" << QUOTE_FIXTURE << "' " << args.toStdString() << "\n";
        chmod(path.toLocal8Bit().constData(), 0755);
        return path;
    }
    // The panel's size in device pixels, the unit the X server reports.
    QSize panelSize(QWidget* panel) { return panel->size() * panel->devicePixelRatio(); }
    TopWindow findWindow(ProcessId pid, const std::string& cls) {
        for (const TopWindow& w : lookup_->processWindows(pid)) {
            if (w.className == cls) return w;
        }
        return {};
    }

    // Each message reaches messages_ as "caption|text", which the tests compare. The grace value
    // goes to the X11 host, and closeEndsAProgramThatIgnoresIt lowers it to 300 ms.
    void makeEmbedder(std::chrono::milliseconds grace) {
        QuoteHosting::Timing timing;
        timing.ready = 5000ms;
        timing.confirm = 500ms;
        timing.settle = 500ms;
        embedder_ = std::make_unique<QuoteEmbedder>(
            std::make_unique<X11WindowHost>(std::string(), grace),
            [this](std::string caption, std::string text) {
                messages_.push_back(caption + "|" + text);
            },
            timing, 200ms);
        embedder_->attach(window_->splitter, window_->panel1, window_->panel2);
    }

    QString dir_;
    std::unique_ptr<StandIn> window_;
    std::unique_ptr<QuoteEmbedder> embedder_;
    std::unique_ptr<X11WindowHost> lookup_;
    std::vector<std::string> messages_;

  private slots:
    void init() {
        // The process ID in the folder name keeps concurrent runs apart, and the space exercises
        // path quoting.
        dir_ = QDir::tempPath() + "/quote programs " +
               QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(dir_);
        messages_.clear();
        window_ = std::make_unique<StandIn>();
        window_->show();
        // Waits until the window is exposed, so the panels have native windows to embed into.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        makeEmbedder(2000ms);
        // A second host, kept apart from the embedder and used only to look windows up.
        lookup_ = std::make_unique<X11WindowHost>();
        QVERIFY(lookup_->connected());
    }

    void cleanup() {
        // Shut down before the window it is attached to is destroyed.
        embedder_->shutdown();
        embedder_.reset();
        window_.reset();
        QDir(dir_).removeRecursively();
    }

    // n picks program 1 or 2, and message says whether a notice is expected. Only the row with an
    // existing non-executable file expects "未找到行情软件" plus the path, under the application name.
    void pathsThatAreNoProgram_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("message");
        QTest::newRow("empty") << 1 << QString() << false;
        QTest::newRow("missing file") << 1 << QStringLiteral("/nonexistent/terminal.exe") << false;
        QTest::newRow("a folder") << 2 << QStringLiteral("/tmp") << false;
        QTest::newRow("not executable") << 2 << QStringLiteral("plain.txt") << true;
    }
    void pathsThatAreNoProgram() {
        QFETCH(int, n);
        QFETCH(QString, path);
        QFETCH(bool, message);
        if (path == "plain.txt") {
            // The "plain.txt" row becomes a real text file in the test folder.
            path = dir_ + "/plain.txt";
            std::ofstream(path.toStdString()) << "not a program";
        }
        n == 1 ? embedder_->openQuoteProgram1(path) : embedder_->openQuoteProgram2(path);
        const std::vector<std::string> expected =
            message ? std::vector<std::string>{QCoreApplication::applicationName().toStdString() +
                                               "|未找到行情软件" + path.toStdString()}
                    : std::vector<std::string>{};
        QCOMPARE(messages_, expected);
        // None of these paths starts a process or turns polling on.
        QCOMPARE(embedder_->hosting().program(n).started, ProcessId(0));
        QCOMPARE(embedder_->polling(), false);
    }

    // Unlike the non-executable row for program 2, a failed start of program 1 still leaves
    // polling on after its message.
    void failedStartOfProgram1StillPolls() {
        const QString path = dir_ + "/terminal.txt";
        std::ofstream(path.toStdString()) << "not a program";
        embedder_->openQuoteProgram1(path);
        QCOMPARE(messages_.size(), std::size_t(1));
        QVERIFY(embedder_->polling());
    }

    void program2WithTwoWindowsEmbedsTheSecondAndFillsItsPanel() {
        // The fixture gets two window classes, Splash and MAINWND_WX.
        embedder_->openQuoteProgram2(program("行情 2", "Splash MAINWND_WX"));
        QVERIFY(messages_.empty());
        const QuoteProgram& p = embedder_->hosting().program(2);
        QVERIFY(p.started != 0);
        QVERIFY(p.embedded != 0);
        Probe probe;
        const auto panel = static_cast<xcb_window_t>(window_->panel2->winId());
        // Waits until the embedded window has been reparented into panel2's native window, then
        // until it has that panel's device-pixel size.
        QTRY_COMPARE(probe.parent(p.embedded), panel);
        QTRY_COMPARE(probe.size(p.embedded), panelSize(window_->panel2));
        // Both windows left the top level; the splash one keeps its own size.
        QVERIFY(lookup_->processWindows(p.started).empty());
        QVERIFY(lookup_->findByClass("Splash") == 0);
        QVERIFY(lookup_->findByClass("MAINWND_WX") == 0);
        QCOMPARE(embedder_->polling(), false);
    }

    void pollerCatchesADelayedMainWindow() {
        // The main window appears late, so the open returns with nothing embedded and polling on;
        // the poll then embeds the window and stops.
        embedder_->openQuoteProgram1(
            program("terminal", "--delay 600 Login MetaQuotes::MetaTrader::4.00"));
        QVERIFY(messages_.empty());
        const QuoteProgram& p = embedder_->hosting().program(1);
        QCOMPARE(p.embedded, WindowId(0));
        QVERIFY(embedder_->polling());
        QTRY_VERIFY(p.embedded != 0);
        QVERIFY(!embedder_->polling());
        Probe probe;
        const auto panel = static_cast<xcb_window_t>(window_->panel1->winId());
        QTRY_COMPARE(probe.parent(p.embedded), panel);
        QTRY_COMPARE(probe.size(p.embedded), panelSize(window_->panel1));
        QVERIFY(lookup_->processWindows(p.started).empty());
    }

    void embeddedWindowsFollowTheSplitBar() {
        embedder_->openQuoteProgram1(program("terminal", "MetaQuotes::MetaTrader::4.00"));
        embedder_->openQuoteProgram2(program("行情 2", "MAINWND_WX"));
        const WindowId w1 = embedder_->hosting().program(1).embedded;
        const WindowId w2 = embedder_->hosting().program(2).embedded;
        QVERIFY(w1 != 0 && w2 != 0);
        Probe probe;
        // Program 1's main window came in with the start: it keeps its own size until the bar
        // moves.
        QTRY_COMPARE(probe.size(w1), QSize(320, 200));
        // At each of two splitter positions, both embedded windows must take their panels' new
        // sizes.
        for (const QList<int>& sizes : {QList<int>{500, 223}, QList<int>{150, 573}}) {
            window_->splitter->setSizes(sizes);
            QTRY_COMPARE(probe.size(w1), panelSize(window_->panel1));
            QTRY_COMPARE(probe.size(w2), panelSize(window_->panel2));
        }
        // A drag of the bar reports through splitterMoved as well.
        emit window_->splitter->splitterMoved(300, 1);
        QTRY_COMPARE(probe.size(w1), panelSize(window_->panel1));
    }

    void closeConfirmsProgram2AndEndsBoth() {
        const QString mark1 = dir_ + "/mark1";
        const QString mark2 = dir_ + "/mark2";
        embedder_->openQuoteProgram1(
            program("terminal", "--mark '" + mark1 + "' MetaQuotes::MetaTrader::4.00"));
        embedder_->openQuoteProgram2(
            program("行情 2", "--confirm --mark '" + mark2 + "' MAINWND_WX"));
        const ProcessId pid1 = embedder_->hosting().program(1).started;
        const ProcessId pid2 = embedder_->hosting().program(2).started;
        QVERIFY(pid1 != 0 && pid2 != 0);
        // Program 1's mark reads "closed", program 2's, started with --confirm, reads "confirmed",
        // and both processes are gone afterwards.
        embedder_->shutdown();
        QCOMPARE(readFile(mark1), std::string("closed"));
        QCOMPARE(readFile(mark2), std::string("confirmed"));
        QVERIFY(processGone(pid1));
        QVERIFY(processGone(pid2));
    }

    void closeEndsAProgramThatIgnoresIt() {
        embedder_.reset();
        // Remade with a 300 ms grace. The program ignores both close and terminate, yet shutdown
        // still ends it, and its mark file is never written.
        makeEmbedder(300ms);
        const QString mark = dir_ + "/mark";
        embedder_->openQuoteProgram2(
            program("行情 2", "--ignore-close --ignore-term --mark '" + mark + "' MAINWND_WX"));
        const ProcessId pid = embedder_->hosting().program(2).started;
        QVERIFY(pid != 0);
        embedder_->shutdown();
        QVERIFY(processGone(pid));
        QVERIFY(!QFile::exists(mark));
    }

    void screenshot() {
        embedder_->openQuoteProgram1(program("terminal",
                                             "--color 1d3557 --size 500x240 "
                                             "MetaQuotes::MetaTrader::4.00"));
        embedder_->openQuoteProgram2(program("行情 2", "--color 2a9d8f Splash MAINWND_WX"));
        // Fits both windows at once, so the grab shows them filling their panels.
        embedder_->fitEmbeddedWindows();
        Probe probe;
        QTRY_COMPARE(probe.size(embedder_->hosting().program(1).embedded),
                     panelSize(window_->panel1));
        QTest::qWait(300);
        const QString out = QStringLiteral(VANTRELL_SCREENSHOT_DIR) + "/embed_monitor.png";
        QDir().mkpath(QStringLiteral(VANTRELL_SCREENSHOT_DIR));
        // Window 0 grabs the whole screen of the X server, not just the test window.
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(out));
    }
};

QTEST_MAIN(QuoteEmbedderTest)
#include "quote_embedder_test.moc"
