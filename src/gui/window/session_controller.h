#pragma once

#include <functional>
#include <string>

#include <QObject>

#include "core/collect/http_only_cookies.h"

class QWebEngineView;
class QNetworkCookie;

namespace vantrell {

class MonitorRuntime;
class SettingsStore;
class MainWindow;

// The login tab's "设置" and the settings tab's "启动": the login address, the back-office
// session borrowed from the login browser, and the start of monitoring.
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

  private:
    void onCookieAdded(const QNetworkCookie& cookie);
    void onCookieRemoved(const QNetworkCookie& cookie);
    void setStartControlsEnabled(bool enabled);

    MainWindow& form_;
    SettingsStore& settings_;
    MonitorRuntime& runtime_;
    bool starting_ = false;  // from the press of "启动" until monitoring runs or fails to start
    HttpOnlyCookies httpOnly_;  // of every host, as the browser's store has them
};

}  // namespace vantrell
