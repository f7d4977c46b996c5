#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>
#include <QTimer>

#include "core/collect/http_only_cookies.h"

class QWebEngineView;
class QNetworkCookie;

namespace vantrell {

class MonitorRuntime;
class SettingsStore;
class MainWindow;

// The login tab's "设置" and "导出会话…" and the settings tab's "启动": the login address, the
// back-office session borrowed from the login browser, the start of monitoring, and a fresh
// sign-in in the browser handed to the running monitor.
class SessionController : public QObject {
    Q_OBJECT
  public:
    SessionController(MainWindow& form, SettingsStore& settings, MonitorRuntime& runtime);

    // The text the start sequence takes as the session cookie: document.cookie of the shown
    // page, then the back-office host's cookies that scripts cannot see. Asynchronous.
    void cookieText(const std::function<void(std::string)>& done);

  public slots:
    // "设置" of the login bar: stores the address, applies it to requests and opens it.
    void applyLoginAddress();
    // "启动": checks the borrowed session and starts monitoring.
    void startMonitoring();
    // "导出会话…": writes the browser's session to a chosen file in the headless monitor's
    // cookie-file form, private (0600) from its creation on. Without a session, says so.
    void exportSession();

  private:
    void onCookieAdded(const QNetworkCookie& cookie);
    void onCookieRemoved(const QNetworkCookie& cookie);
    void setStartControlsEnabled(bool enabled);
    void handOverSession();

    MainWindow& form_;
    SettingsStore& settings_;
    MonitorRuntime& runtime_;
    bool starting_ = false;  // from the press of "启动" until monitoring runs or fails to start
    HttpOnlyCookies httpOnly_;  // of every host, as the browser's store has them
    QString sessionId_;         // the last back-office session the browser's store got
    // A new session's cookies arrive one by one: the hand-over waits until they have settled.
    QTimer handOver_;
};

}  // namespace vantrell
