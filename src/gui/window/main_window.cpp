/*
 * Builds the monitor's main window and carries it through its life. The constructor creates the
 * pages that are not installed later, in table order, finds the browsers and the log view by
 * object name, and binds the model view and the settings tab. loadSettings runs the settings load
 * once, the first showEvent runs the owner's onFirstShow hook, and the first close runs onClose
 * and releases both browsers. Log lines from any thread are appended on the window's thread, and
 * the window keeps a fixed size unless it is maximised or full screen.
 */
#include "gui/window/main_window.h"

#include <atomic>
#include <cstdio>
#include <exception>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QWebEngineView>

#include "core/base/clock.h"
#include "core/base/fp_mask.h"
#include "core/monitor/control_names.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_loader.h"
#include "gui/base/message_box.h"
#include "gui/widgets/form_widgets.h"
#include "gui/widgets/model_view.h"
#include "gui/widgets/window_pages.h"
#include "gui/window/pages.h"
#include "gui/window/settings_tab.h"

namespace vantrell {
namespace {

constexpr int kDesignWidth = 1360;
constexpr int kDesignHeight = 758;
// One process-wide switch, read by navigate in every window; the static setter changes it for all
// of them.
std::atomic<bool> browserNavigation{true};

}  // namespace

MainWindow::MainWindow(SettingsStore& settings, MonitorModel& model, QWidget* parent)
    : QMainWindow(parent), settings_(settings), model_(model) {
    setObjectName("Form1");
    setWindowTitle("Vantrell（单一监控版本，登陆账号不同，权限不同）1.0");
    setFont(formFont());

    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(control::kPages);
    setCentralWidget(pageControl_);
    for (const auto& p : windowPages()) {
        // Charts and Journal are skipped here; their installers insert them later in table order.
        if (p.installed) continue;
        auto* page = new QWidget;
        insertWindowPage(pageControl_, p.id, page);
        buildPage(p.id, page);
    }
    // Looked up only after every page is built, because the page builders create these controls
    // under these object names.
    loginBrowser_ = findChild<QWebEngineView*>(control::kLoginBrowser);
    calendarBrowser_ = findChild<QWebEngineView*>(control::kCalendarBrowser);
    logView_ = findChild<QPlainTextEdit*>(control::kLogMemo);

    // Created after the pages, so it binds to the labels and lists that now exist under the
    // window.
    modelView_ = new ModelView(model_, settings_, this);
    settingsTab_ = new SettingsTab(
        this, settings_, model_, *this,
        {[this] { refreshModel(); }, [this](const QString& url) { navigate(loginBrowser_, url); },
         [this](const QString& url) { navigate(calendarBrowser_, url); }});

    showPage(WindowPage::Settings);
    // Normal size 1360×758 centred on the screen; the window opens maximised.
    resize(kDesignWidth, kDesignHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The resize and move above set the normal geometry that the window returns to when it is
    // un-maximised.
    setWindowState(Qt::WindowMaximized);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildPage(WindowPage id, QWidget* page) {
    // clang-format off
    switch (id) {
        case WindowPage::Login: buildLoginPage(page); break;
        case WindowPage::Settings:
            buildSettingsPage(page, settings_.get(setting::kExemptIp), settings_.file().string());
            break;
        case WindowPage::Monitor: buildMonitorPage(page); break;
        case WindowPage::Accounts: buildAccountsPage(page); break;
        case WindowPage::Calendar: buildCalendarPage(page); break;
        case WindowPage::Log: buildLogPage(page); break;
        case WindowPage::Charts: case WindowPage::Journal: break;  // installed by MonitorApp
    }
    // clang-format on
}

void MainWindow::showPage(WindowPage id) {
    if (auto* page = pageControl_->findChild<QWidget*>(windowPageInfo(id).name))
        pageControl_->setCurrentWidget(page);
}

void MainWindow::loadSettings() {
    // A second call returns at once, so the load and the refresh never run twice.
    if (created_) return;
    created_ = true;
    maskFloatingPointExceptions();
    showPage(WindowPage::Settings);
    // An exception stops the loader's remaining steps, but the switch sync, the loaded notice and
    // the refresh below still run, so the window opens in a usable state.
    try {
        SettingsLoader(settings_).load(*settingsTab_);
    } catch (const std::exception& e) {
        MessageDialog::error(this, QString::fromUtf8(e.what()));
    }
    settingsTab_->syncSwitches();
    settingsTab_->loaded();
    refreshModel();
}

void MainWindow::handleFirstShow() {
    // With no hook set by the owner, the first show does nothing.
    if (!onFirstShow) return;
    try {
        onFirstShow();
    } catch (const std::exception& e) {
        MessageDialog::error(this, QString::fromUtf8(e.what()));
    }
}

void MainWindow::handleClose() {
    // The flag makes the hook and the browser release happen once, even if close is requested
    // again.
    if (closed_) return;
    closed_ = true;
    if (onClose) {
        try {
            onClose();
        } catch (const std::exception& e) {
            log(e.what());
        }
    }
    // The pointers are cleared so that later navigate calls and the accessors see no browser and
    // navigate returns early.
    delete loginBrowser_;
    loginBrowser_ = nullptr;
    delete calendarBrowser_;
    calendarBrowser_ = nullptr;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent arrives on every show, including after a minimise; only the first one runs the
    // hook.
    if (shown_) return;
    shown_ = true;
    handleFirstShow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    handleClose();
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The size rule is applied again on every state change, because setFixedSize would otherwise
    // block maximising.
    if (event->type() == QEvent::WindowStateChange) keepSizeFixedWhenRestored();
}

// A single fixed border: in the normal state the window keeps 1360×758 and cannot be resized
// by dragging; maximising still works.
void MainWindow::keepSizeFixedWhenRestored() {
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // Lifts the fixed size so that the maximised or full-screen window can fill the screen.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(kDesignWidth, kDesignHeight);
    }
}

void MainWindow::log(const std::string& logstr) {
    const QString line = QString::fromStdString(formatLogLine(Clock::instance().now(), logstr));
    // Lines written on the window's own thread are appended directly, without waiting for the
    // event loop.
    if (QThread::currentThread() == thread()) {
        appendLog(line);
        return;
    }
    // The line is captured by value and posted to the window's thread; with the window as the
    // context, a line still queued when the window goes is dropped.
    QMetaObject::invokeMethod(
        this, [this, line] { appendLog(line); }, Qt::QueuedConnection);
}

void MainWindow::appendLog(const QString& line) {
    // From the close on the log page is no longer seen: its last lines go to standard error too.
    if (closed_) std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    logView_->appendPlainText(line);
    // Scrolling to the maximum after each append keeps the newest line in view.
    logView_->verticalScrollBar()->setValue(logView_->verticalScrollBar()->maximum());
}

void MainWindow::refreshModel() { modelView_->refresh(); }

QSplitter* MainWindow::splitter() const { return findChild<QSplitter*>(control::kQuoteSplitter); }

QPushButton* MainWindow::button(const char* objectName) const {
    return findChild<QPushButton*>(objectName);
}

void MainWindow::navigate(QWebEngineView* view, const QString& url) {
    if (!view) return;
    // The property is set before either early return, so tests can read the address asked for even
    // when navigation is off or the address is empty.
    view->setProperty("requestedUrl", url);
    // An empty address leaves the page that is showing unchanged.
    if (url.isEmpty() || !browserNavigation) return;
    view->setUrl(QUrl::fromUserInput(url));
}

void MainWindow::setBrowserNavigation(bool on) { browserNavigation = on; }

}  // namespace vantrell
