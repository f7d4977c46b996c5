#pragma once

#include <string>

class QWebEngineView;
class QWidget;

namespace vantrell {

// Builders of the pages that the main window builds itself (gui/widgets/window_pages.h). Each
// creates its page's controls, with their object names, places, captions and fonts, inside `page`
// (designed 1352×730).

// "登陆设置": the login browser `weblogin` with the login-address bar over its top.
void buildLoginPage(QWidget* page);
// "设置": thresholds and switches, SMS settings, quote programs, "启动", the help text and the
// config.ini in use (configFile), as text that can be selected and copied.
void buildSettingsPage(QWidget* page, const std::string& exemptAddress,
                       const std::string& configFile);
// "监控": the figures, five list views and the split quote-program area.
void buildMonitorPage(QWidget* page);
// "客户维护": the customer-accounts list and its help text.
void buildAccountsPage(QWidget* page);
// "财经日历": the calendar browser `webcjrl`.
void buildCalendarPage(QWidget* page);
// "日志": the log memo `Memo1`.
void buildLogPage(QWidget* page);

// An embedded browser filling `page`, with the browser's Ctrl+N (new window) shortcut
// disabled.
QWebEngineView* addBrowser(QWidget* page, const char* name);

// The design size of a page's client area.
inline constexpr int kPageWidth = 1352;
inline constexpr int kPageHeight = 730;

}  // namespace vantrell
