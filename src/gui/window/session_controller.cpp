/*
 * Joins the login browser's session to the monitor. The constructor subscribes to the browser's
 * cookie store and keeps copies of its HttpOnly cookies, which page scripts cannot read.
 * cookieText then merges that copy with the page's document.cookie into one cookie string. Start,
 * export and hand-over all get the session through cookieText and test it with
 * MonitorRuntime::hasSession before using it. A new session-cookie value that arrives while
 * monitoring runs starts a 300 ms single-shot timer, and handOverSession then passes the merged
 * text to the running monitor with renewSession.
 */
#include "gui/window/session_controller.h"

#include <QLineEdit>
#include <QNetworkCookie>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "core/base/atomic_file.h"
#include "core/collect/cookie_text.h"
#include "core/collect/session.h"
#include "core/monitor/control_names.h"
#include "core/runtime/monitor_runtime.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"
#include "gui/base/file_chooser.h"
#include "gui/base/message_box.h"
#include "gui/window/main_window.h"
#include "gui/window/settings_tab.h"

namespace vantrell {
namespace {

// From the browser's last session cookie to the hand-over of the cookie text: the sign-in's
// other cookies come with the same answer.
constexpr int kHandOverSettleMs = 300;

}  // namespace

// The cookie-store signals are connected before loadAllCookies, because the stored cookies reach
// the controller only through cookieAdded. Loading first would skip them.
SessionController::SessionController(MainWindow& form, SettingsStore& settings,
                                     MonitorRuntime& runtime)
    : form_(form), settings_(settings), runtime_(runtime) {
    auto* store = form_.loginBrowser()->page()->profile()->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &SessionController::onCookieAdded);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            &SessionController::onCookieRemoved);
    store->loadAllCookies();
    // A button that cannot be found is simply left unconnected.
    if (auto* b = form_.findChild<QPushButton*>(control::kApplyLoginUrlButton))
        connect(b, &QPushButton::clicked, this, &SessionController::applyLoginAddress);
    if (auto* b = form_.findChild<QPushButton*>(control::kStartButton))
        connect(b, &QPushButton::clicked, this, &SessionController::startMonitoring);
    if (auto* b = form_.findChild<QPushButton*>(control::kExportSessionButton))
        connect(b, &QPushButton::clicked, this, &SessionController::exportSession);
    // The stored login address reaches the runtime at construction, before any press of "设置".
    runtime_.setLoginUrl(settings_.get(setting::kLoginUrl));
    // Starting a single-shot timer that is already running restarts it, so each new session value
    // pushes the hand-over another 300 ms later.
    handOver_.setSingleShot(true);
    handOver_.setInterval(kHandOverSettleMs);
    connect(&handOver_, &QTimer::timeout, this, &SessionController::handOverSession);
}

void SessionController::onCookieAdded(const QNetworkCookie& c) {
    // Only HttpOnly cookies are copied, since cookieText gets the others from document.cookie.
    if (c.isHttpOnly())
        httpOnly_.add(c.domain().toStdString(), c.path().toStdString(), c.name().toStdString(),
                      c.value().toStdString());
    // A session cookie with a new value is a fresh sign-in; one that arrives while monitoring
    // runs goes to the monitor, with no stop and start.
    const QString pair = QString::fromUtf8(c.name()) + '=' + QString::fromUtf8(c.value());
    // sessionId_ is updated even when monitoring is not running. An unchanged value returns here
    // and never restarts the timer.
    if (!holdsSession(pair.toStdString()) || QString::fromUtf8(c.value()) == sessionId_) return;
    sessionId_ = QString::fromUtf8(c.value());
    if (runtime_.engine().running()) handOver_.start();
}

// Checks again that monitoring is running, because it may have stopped during the 300 ms wait or
// the script call.
void SessionController::handOverSession() {
    cookieText([this](const std::string& cookie) {
        if (runtime_.engine().running() && MonitorRuntime::hasSession(cookie))
            runtime_.renewSession(cookie);
    });
}

// Takes the same merged text as the start sequence, so an export holds what a start would use.
void SessionController::exportSession() {
    cookieText([this](const std::string& cookie) {
        if (!MonitorRuntime::hasSession(cookie)) {
            MessageDialog::information(&form_, QStringLiteral("Vantrell"),
                                       QStringLiteral("没有可导出的会话:请先在本页登录后台"));
            return;
        }
        const QString file = FileChooser::chooseSessionExport(&form_);
        // An empty path means the chooser was cancelled, and nothing is written or logged.
        if (file.isEmpty()) return;
        try {
            // The file gets one line: the cookie text followed by a newline. A failed write shows
            // an error, and the success line is not logged.
            writePrivateFileAtomically(file.toStdString(), cookie + "\n");
        } catch (const std::exception& e) {
            MessageDialog::error(&form_,
                                 QStringLiteral("无法导出会话:") + QString::fromUtf8(e.what()));
            return;
        }
        form_.log("会话已导出到 " + file.toStdString());
    });
}

// Removal goes by domain, path and name. The value of the removed cookie plays no part.
void SessionController::onCookieRemoved(const QNetworkCookie& c) {
    httpOnly_.remove(c.domain().toStdString(), c.path().toStdString(), c.name().toStdString());
}

// The host is read when the call is made, not when the script answers. mergeInto gets that host,
// the HttpOnly copy and the script's document.cookie string.
void SessionController::cookieText(const std::function<void(std::string)>& done) {
    QWebEngineView* view = form_.loginBrowser();
    const std::string host = view->url().host().toStdString();
    view->page()->runJavaScript(QStringLiteral("document.cookie"),
                                [this, host, done](const QVariant& v) {
                                    done(httpOnly_.mergeInto(v.toString().toStdString(), host));
                                });
}

// The address is stored first, then given to the runtime, then opened in the browser. The text
// goes unchanged to all three.
void SessionController::applyLoginAddress() {
    const std::string url =
        form_.findChild<QLineEdit*>(control::kLoginUrlEdit)->text().toStdString();
    form_.settingsTab().writeSetting(setting::kConfigSection, setting::kLoginUrl, url);
    runtime_.setLoginUrl(url);
    form_.loginBrowser()->setUrl(QUrl(QString::fromStdString(url)));
}

// The start button, the login address edit and its "设置" button are switched together, so the
// address cannot change while a start is pending.
void SessionController::setStartControlsEnabled(bool enabled) {
    for (const char* name :
         {control::kStartButton, control::kApplyLoginUrlButton, control::kLoginUrlEdit})
        if (auto* w = form_.findChild<QWidget*>(name)) w->setEnabled(enabled);
}

void SessionController::startMonitoring() {
    // The cookie arrives asynchronously: a second press before it would start a second set of
    // workers, so the controls go off at the press and a press while starting is ignored.
    if (starting_) return;
    starting_ = true;
    setStartControlsEnabled(false);
    form_.log("启动开始...");
    // Everything after this runs in the script callback, once document.cookie has been read.
    cookieText([this](const std::string& cookie) {
        // Without a session, the start is undone. The controls come back on, and the user is sent
        // to the first page of the tab widget.
        if (!MonitorRuntime::hasSession(cookie)) {
            starting_ = false;
            setStartControlsEnabled(true);
            MessageDialog::information(&form_, QStringLiteral("Vantrell"),
                                       QStringLiteral("请先登录"));
            form_.findChild<QTabWidget*>(control::kPages)->setCurrentIndex(0);
            return;
        }
        // The callback runs only if the start fails. It logs a request to check the address and
        // re-enables the controls. These two failure paths are the only places here that clear
        // starting_.
        runtime_.start(cookie, [this] {
            form_.log("请检查登陆地址后重新启动");
            starting_ = false;
            setStartControlsEnabled(true);
        });
    });
}

}  // namespace vantrell
