#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QMainWindow>

#include "core/base/logger.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"
#include "gui/widgets/window_pages.h"

class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWebEngineView;

namespace vantrell {

class ModelView;
class SettingsTab;

// The monitor's one window: the pages on `PageControl1` (gui/widgets/window_pages.h lists all
// eight; the window builds six, the charts and the journal pages are installed when the journal
// is open), the settings tab's handlers, the view of the monitor model and the log page.
//
// Life cycle: the constructor builds every control; the owner then sets the hooks and calls
// loadSettings() once (settings load, browsers navigated) before showing the window. The first
// show runs handleFirstShow(), closing runs handleClose().
class MainWindow : public QMainWindow, public Logger {
    Q_OBJECT
  public:
    MainWindow(SettingsStore& settings, MonitorModel& model, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Settings page active, window size, settings loaded in the start-up order and the two
    // browsers navigated. An error (a malformed flag string) goes to the standard error box
    // and skips the rest of the load; the window still opens. Runs once.
    void loadSettings();
    // Runs onFirstShow; an error goes to the standard error box. The first show calls it.
    void handleFirstShow();
    // Runs onClose once (an error goes to the log), then releases both browsers.
    void handleClose();

    // Hooks of the owner: at the window's first show, and at its close.
    std::function<void()> onFirstShow;
    std::function<void()> onClose;

    // The log page's one writer: "yyyy-mm-dd hh:nn:ss=>text" appended at the bottom. Safe from
    // any thread (other threads' lines are handed to the main thread). From the close on, when
    // the page is no longer seen, a line goes to standard error as well.
    void log(const std::string& logstr) override;

    // Repaints the labels and lists whose model values changed.
    void refreshModel();

    SettingsStore& settings() { return settings_; }
    MonitorModel& model() { return model_; }
    QWebEngineView* loginBrowser() const { return loginBrowser_; }
    QWebEngineView* calendarBrowser() const { return calendarBrowser_; }
    QTabWidget* pageControl() const { return pageControl_; }
    QSplitter* splitter() const;
    QPlainTextEdit* logView() const { return logView_; }
    // A button by object name ("Button1", "Button7", "Button8", "Button9" ...); nullptr if none.
    QPushButton* button(const char* objectName) const;
    ModelView& modelView() { return *modelView_; }
    SettingsTab& settingsTab() { return *settingsTab_; }

    // Opens `url` in a browser; the address asked for is kept in the view's "requestedUrl"
    // property. With navigation switched off (tests, screenshots) only the property is set.
    void navigate(QWebEngineView* view, const QString& url);
    static void setBrowserNavigation(bool on);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildPage(WindowPage id, QWidget* page);
    void showPage(WindowPage id);
    void appendLog(const QString& line);
    void keepSizeFixedWhenRestored();

    SettingsStore& settings_;
    MonitorModel& model_;
    QTabWidget* pageControl_ = nullptr;
    QWebEngineView* loginBrowser_ = nullptr;
    QWebEngineView* calendarBrowser_ = nullptr;
    QPlainTextEdit* logView_ = nullptr;
    ModelView* modelView_ = nullptr;
    SettingsTab* settingsTab_ = nullptr;
    bool created_ = false;
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace vantrell
