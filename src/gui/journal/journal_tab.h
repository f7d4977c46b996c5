#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/journal/journal_watcher.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vantrell {

// "报警记录": the journal's alarms newest first, filtered by kind (its name), day and state,
// unacknowledged rows in bold. "确认" asks the selected rows' outcome and note and
// acknowledges them, "撤销确认" returns them to unacknowledged with a reason, "备注…" adds a
// note; a double click shows a row's history. "静音…" silences what the selected row matches
// (its kind and customer as proposed) for a while, with a reason; "静音列表" lists the silences
// in force and ends one early. Silenced rows are grey. "修改记录" shows the changes made to
// the settings. "导出" writes the shown rows as CSV. The
// window caption carries the number of today's unacknowledged alarms while there are any. All
// reading and handling happens on the watcher's thread with a connection of its own.
class JournalTab : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        JournalWatcher::Connect connect;
        std::string operatorName;  // who acknowledges
        std::string station;       // where from
        std::chrono::milliseconds poll{1000};
        // Called on the GUI thread once a silence was created (ended false) or ended early
        // (ended true) in the journal: where the change log takes its row, and the window
        // has its monitor read the silences again.
        std::function<void(const SilenceRow& silence, bool ended)> silenceChanged = {};
    };
    explicit JournalTab(Options options, QWidget* parent = nullptr);
    ~JournalTab() override;

    // The caption suffix for this many unacknowledged alarms of the day; empty for none.
    static QString captionSuffix(long long unacknowledged);
    // Test hook: the next export writes to `path` (empty: cancelled) without showing a dialog.
    static void setNextExportPath(std::optional<QString> path);

    // The rows shown, as last read.
    const std::vector<JournalRow>& rows() const { return rows_; }

  signals:
    // Today's unacknowledged count changed (also the first time it is known).
    void unacknowledgedChanged(long long count);

  private:
    void applyFilter();
    void show(const JournalSnapshot& snapshot);
    void acknowledgeSelected();
    void unacknowledgeSelected();
    void noteSelected();
    void showHistory(int row);
    void showChanges();
    // Runs work on the watcher's thread with its connection, then done on this thread with
    // the failure (empty for none).
    void inJournal(std::function<void(JournalStore&)> work,
                   std::function<void(const std::string& failure)> done);
    void silenceSelected();
    void listSilences();
    void endSilence(const SilenceRow& silence);
    std::vector<JournalRow> selectedRows() const;
    // Hands the action on the rows to the watcher; the status line tells what it changed.
    void take(const std::vector<JournalRow>& rows, AlarmAction action);
    void handled(std::size_t asked, const std::string& action, long long changed,
                 const std::string& error);
    void exportShown();

    Options options_;
    QComboBox* kind_ = nullptr;
    QComboBox* state_ = nullptr;
    QDateEdit* day_ = nullptr;
    QPushButton* acknowledge_ = nullptr;
    QPushButton* unacknowledge_ = nullptr;
    QPushButton* note_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* changes_ = nullptr;
    QPushButton* silence_ = nullptr;
    QPushButton* silences_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* table_ = nullptr;
    std::vector<JournalRow> rows_;
    long long unacknowledged_ = -1;
    bool readFailed_ = false;                  // the status line tells the last read's failure
    std::unique_ptr<JournalWatcher> watcher_;  // last: stopped first
};

class Logger;
class SettingsStore;

// The tab's connection and operator from the [journal] settings, a relative or default file
// taken in folder (empty: beside config.ini); throws std::invalid_argument for an unusable
// address.
JournalTab::Options journalTabOptions(const SettingsStore& settings,
                                      const std::filesystem::path& folder, Logger& logger);

// Adds "报警记录" at its place among the window's pages (gui/widgets/window_pages.h) and lets
// it report today's unacknowledged alarms in the caption of the tabs' window.
JournalTab* installJournalTab(QTabWidget* tabs, JournalTab::Options options);

}  // namespace vantrell
