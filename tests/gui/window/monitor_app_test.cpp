// The window built as the program builds it, from the folder config.ini and the journal live
// in: beside the program in a portable folder, the user's folders where the program's folder
// cannot be written.
#include "gui/window/monitor_app.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/base/clock.h"
#include "core/journal/sqlite_store.h"
#include "core/monitor/control_names.h"
#include "core/runtime/monitor_runtime.h"
#include "core/settings/config_location.h"
#include "gui/alerts/webhook_dialog.h"
#include "gui/base/message_box.h"
#include "gui/journal/change_log_dialog.h"
#include "gui/journal/journal_tab.h"
#include "gui/journal/silence_dialog.h"
#include "gui/window/main_window.h"
#include "support/files.h"
#include "support/recording_sound_player.h"
#include "support/temp_dir.h"
#include "support/window_process.h"

using namespace vantrell;
namespace fs = std::filesystem;

class MonitorAppTest : public QObject {
    Q_OBJECT
  public:
    static void initMain() { testing::prepareWindowProcess(); }

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowUsesTheFilesOfItsLocation_data();
    void windowUsesTheFilesOfItsLocation();
    void closeCountsTheAlarmsTheJournalCouldNotWrite_data();
    void closeCountsTheAlarmsTheJournalCouldNotWrite();
    void settingsChangedInTheWindowShowInTheChangeLog();

  private:
    fs::path root() const { return root_.path(); }
    testing::TempDir root_{"vantrell-monitor-app"};
    std::map<QString, ConfigLocation> chosen_;
};

namespace {

// Sets the variables for the scope and restores them after.
class ScopedEnv {
  public:
    explicit ScopedEnv(std::map<QByteArray, QByteArray> values) {
        for (const auto& [k, v] : values) {
            old_[k] = qgetenv(k.constData());
            had_[k] = qEnvironmentVariableIsSet(k.constData());
            qputenv(k.constData(), v);
        }
    }
    ~ScopedEnv() {
        for (const auto& [k, v] : old_)
            had_[k] ? qputenv(k.constData(), v) : qunsetenv(k.constData());
    }

  private:
    std::map<QByteArray, QByteArray> old_;
    std::map<QByteArray, bool> had_;
};

// A folder's mode does not bind root: a test run as root acts as nobody for the scope.
class ScopedNobody {
  public:
    ScopedNobody() : root_(::geteuid() == 0) {
        if (root_ && (::setegid(65534) != 0 || ::seteuid(65534) != 0)) qFatal("seteuid");
    }
    ~ScopedNobody() {
        if (root_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) qFatal("seteuid back");
    }

  private:
    bool root_;
};

}  // namespace

// The folders are chosen before any browser starts its threads, so the change of user for the
// read-only case binds nothing else.
void MonitorAppTest::initTestCase() {
    MainWindow::setBrowserNavigation(false);
    MessageDialog::setTestMode(true);
    fs::permissions(root(), fs::perms(0755));
    const fs::path home = root() / "home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::all);
    const ScopedEnv env({{"HOME", QByteArray::fromStdString(home.string())},
                         {"XDG_CONFIG_HOME", QByteArray::fromStdString((home / "cfg").string())},
                         {"XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string())}});

    fs::create_directories(root() / "portable");
    chosen_["portable"] = chooseConfigLocation(root() / "portable");

    fs::create_directories(root() / "readonly");
    fs::permissions(root() / "readonly", fs::perms(0555));
    {
        const ScopedNobody nobody;
        chosen_["readonly"] = chooseConfigLocation(root() / "readonly");
    }
    fs::permissions(root() / "readonly", fs::perms::owner_all);
}

void MonitorAppTest::cleanupTestCase() { MessageDialog::setTestMode(false); }

void MonitorAppTest::windowUsesTheFilesOfItsLocation_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("configFile");  // relative to the temporary root
    QTest::addColumn<QString>("journalFile");
    QTest::newRow("portable folder: both beside the program") << "portable"
                                                              << "portable/config.ini"
                                                              << "portable/journal.sqlite";
    QTest::newRow("read-only program folder: the user's config and data folders")
        << "readonly"
        << "home/cfg/vantrell/config.ini"
        << "home/data/vantrell/journal.sqlite";
}

void MonitorAppTest::windowUsesTheFilesOfItsLocation() {
    QFETCH(QString, location);
    QFETCH(QString, configFile);
    QFETCH(QString, journalFile);
    const ConfigLocation& chosen = chosen_.at(location);
    QCOMPARE(chosen.configFile, root() / configFile.toStdString());

    // As the program's main builds the window.
    SettingsStore settings(chosen.configFile);
    MonitorModel model;
    testing::RecordingSoundPlayer sound;
    MonitorApp::Options options;
    options.dataDir = chosen.dataDir;
    MonitorApp app(settings, model, sound, options);

    auto* label = app.form().findChild<QLabel*>(control::kConfigFileLabel);
    QVERIFY(label);
    QCOMPARE(label->text(), "配置文件:" + QString::fromStdString(chosen.configFile.string()));
    const fs::path journal = root() / journalFile.toStdString();
    QTRY_VERIFY(fs::is_regular_file(journal));
    QVERIFY(app.shutdown());
}

void MonitorAppTest::closeCountsTheAlarmsTheJournalCouldNotWrite_data() {
    QTest::addColumn<QString>("url");  // [journal] url; "{root}" stands for the temporary root
    QTest::newRow("a journal file under a regular file") << "{root}/plain/journal.sqlite";
    QTest::newRow("a PostgreSQL server that does not listen")
        << "postgresql://vantrell@127.0.0.1:1/journal";
}

// Alarms queued for a journal that cannot take them when the window closes: the close waits for
// the journal's last attempt, and the line that counts the loss is on the log page.
void MonitorAppTest::closeCountsTheAlarmsTheJournalCouldNotWrite() {
    QFETCH(QString, url);
    const testing::TempDir dir("vantrell-monitor-app-close");
    std::ofstream(dir.path() / "plain") << "not a folder";
    {
        std::ofstream ini(dir.path() / "config.ini");
        ini << "[journal]\nurl="
            << url.replace("{root}", QString::fromStdString(dir.path().string())).toStdString()
            << "\n";
    }
    SettingsStore settings(dir.path() / "config.ini");
    MonitorModel model;
    testing::RecordingSoundPlayer sound;
    MonitorApp::Options options;
    options.dataDir = dir.path();
    MonitorApp app(settings, model, sound, options);
    for (const char* kind : {"churujin", "loginnew"}) {
        AlarmEvent e;
        e.at = "2024-03-01 10:00:00";
        e.kind = kind;
        e.text = kind;
        app.runtime().env().alarms.raise(e);
    }
    // The log page goes with the window: lines of the close are on standard error as well.
    const fs::path errFile = dir.path() / "stderr.txt";
    std::fflush(stderr);
    const int savedErr = ::dup(STDERR_FILENO);
    const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(errFd, STDERR_FILENO);
    ::close(errFd);
    app.form().close();
    std::fflush(stderr);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedErr);

    const QString line = QStringLiteral("报警记录写入失败:退出时2条报警未能写入");
    const QString log = app.form().logView()->toPlainText();
    QVERIFY2(log.contains(line), qPrintable(log));
    const std::string err = testing::readFile(errFile);
    QVERIFY2(QString::fromStdString(err).contains(line), err.c_str());
}

// Changes made on the settings page, to the login address, in the "群通知" dialog and by a
// silence are rows of the journal's changes, by the operator and the station, and "修改记录" on
// the journal's page shows them newest first, the robot's address and secret as "***". The
// start-up load is no change.
void MonitorAppTest::settingsChangedInTheWindowShowInTheChangeLog() {
    const testing::TempDir dir("vantrell-monitor-app-changes");
    {
        std::ofstream ini(dir.path() / "config.ini");
        ini << "[config]\ndazijinedu=30\n[journal]\noperator=王五\nstation=desk-A\n";
    }
    {
        JournalRow alarm;
        alarm.at = formatDateTime(Clock::instance().now());
        alarm.kind = "churujin";
        alarm.text = "客户张三入金:50000";
        alarm.customer = "张三";
        SqliteStore(dir.path() / "journal.sqlite").insert(alarm);
    }
    SettingsStore settings(dir.path() / "config.ini");
    MonitorModel model;
    testing::RecordingSoundPlayer sound;
    MonitorApp::Options options;
    options.dataDir = dir.path();
    MonitorApp app(settings, model, sound, options);
    app.show();
    MainWindow& form = app.form();

    form.findChild<QLineEdit*>(control::kLargeFundsLevelEdit)->setText("50");
    form.findChild<QLineEdit*>(control::kLoginUrlEdit)->setText("http://bo.example/login");
    QTest::mouseClick(form.button(control::kApplyLoginUrlButton), Qt::LeftButton);
    bool filled = false;
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<WebhookDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->findChild<QLineEdit*>("webhookUrlEdit")
            ->setText("https://robot.example/send?access_token=tk1");
        dialog->findChild<QLineEdit*>("webhookSecretEdit")->setText("SEC1");
        QTest::mouseClick(dialog->findChild<QPushButton*>("webhookAddButton"), Qt::LeftButton);
        filled = true;
        dialog->accept();
    });
    QTest::mouseClick(form.button(control::kWebhooksButton), Qt::LeftButton);
    QVERIFY(filled);

    auto* journal = form.findChild<JournalTab*>();
    QVERIFY(journal);
    auto* rows = journal->findChild<QTableWidget*>("ListView_journal");
    QVERIFY(QTest::qWaitFor([&] { return rows->rowCount() == 1; }, 5000));
    rows->selectRow(0);
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = journal->findChild<SilenceDialog*>();
        if (!dialog) return;
        dialog->findChild<QLineEdit*>("Edit_silenceReason")->setText("大客户调仓");
        dialog->accept();
    });
    QTest::mouseClick(journal->findChild<QPushButton*>("Button_journalSilence"), Qt::LeftButton);
    // 操作人, 站点, 分组, 设置项, 原值, 新值.
    const std::vector<QStringList> expected = {
        {"王五", "desk-A", "webhook1", "url", "", "***"},
        {"王五", "desk-A", "webhook1", "secret", "", "***"},
        {"王五", "desk-A", "webhook1", "kind", "", "json"},
        {"王五", "desk-A", "config", "loginurl", "", "http://bo.example/login"},
        {"王五", "desk-A", "config", "dazijinedu", "30", "50"},
    };
    std::vector<QStringList> shown;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The writer's queue may still hold some: read again until all are there.
            if (auto* open = journal->findChild<ChangeLogDialog*>()) {
                auto* table = open->findChild<QTableWidget*>("ListView_changes");
                shown.clear();
                for (int r = 0; r < table->rowCount(); ++r) {
                    QStringList row;
                    for (int c = 1; c < table->columnCount(); ++c) row << table->item(r, c)->text();
                    shown.push_back(row);
                }
                delete open;
                std::erase_if(shown, [](const QStringList& row) {
                    return row[3] == "kinds" || row[3] == "mention" || row[3] == "on";
                });
                // The silence, newest: what it matches, why, by whom and its window.
                const bool silenced =
                    !shown.empty() && shown[0][2] == "silences" && shown[0][4].isEmpty() &&
                    shown[0][5].startsWith("出入金 客户张三,原因:大客户调仓,设置人:王五,") &&
                    shown[0][5].contains("至");
                if (silenced &&
                    std::vector<QStringList>(shown.begin() + 1, shown.end()) == expected)
                    return true;
            }
            QTest::mouseClick(journal->findChild<QPushButton*>("Button_journalChanges"),
                              Qt::LeftButton);
            QTest::qWait(100);
            return false;
        },
        5000));
    QVERIFY(app.shutdown());
}

QTEST_MAIN(MonitorAppTest)
#include "monitor_app_test.moc"
