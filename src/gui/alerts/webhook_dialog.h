#pragma once

#include <functional>

#include <QDialog>

#include "core/alerts/webhook_settings.h"
#include "core/net/http_client.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace vantrell {

class ChangeLog;
class SettingsStore;

// "群通知": lists the webhooks of config.ini; adds, edits ("保存"), tests and removes them.
// A test sends one message now and shows the robot's answer. The secret edit shows dots; the
// kinds edit takes codes, whose names show beneath it.
// The sink reads the sections at start: changes take effect from the next start. A change
// config.ini does not take is shown in the answer line. Each change of a section goes to
// changes (none: not recorded), secrets as "***".
class WebhookDialog : public QDialog {
    Q_OBJECT
  public:
    WebhookDialog(SettingsStore& settings, Timeouts timeouts, QWidget* parent = nullptr,
                  const ChangeLog* changes = nullptr);

  private:
    void reload(int selectNumber);
    void showSelected();
    WebhookConfig edited() const;
    int selectedNumber() const;
    void add();
    void save();
    void test();
    void remove();
    // Runs a change of webhook number's section in config.ini, then shows the list with
    // selectNumber selected. A change that fails shows why in the answer line; the dialog and
    // its edits stay.
    void write(int number, const std::function<void()>& change, int selectNumber);

    SettingsStore& settings_;
    Timeouts timeouts_;
    const ChangeLog* changes_;
    QListWidget* list_;
    QLineEdit *url_, *secret_, *kinds_, *mention_;
    QComboBox* kind_;
    QCheckBox* on_;
    QLabel* kindNames_;  // the names of the kinds typed
    QLabel* answer_;
};

}  // namespace vantrell
