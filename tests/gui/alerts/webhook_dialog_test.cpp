/*
 * Qt tests of WebhookDialog, driven through its named child widgets against a temporary settings
 * file and a loopback HTTP server that plays the robot. init builds the settings, starts the
 * server, whose /robot handler records each request body under the mutex and answers with answer_,
 * then opens the dialog; cleanup tears them down in reverse order. Tests fill the edits and click
 * buttons, then read the outcome from a fresh SettingsStore on the file, the list, the answer
 * label or the change log.
 */
#include "gui/alerts/webhook_dialog.h"

#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/alerts/webhook_settings.h"
#include "core/base/clock.h"
#include "core/journal/change_log.h"
#include "support/doubles.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

using namespace vantrell;

class WebhookDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void addsEditsAndRemovesWebhooks();
    void testShowsTheRobotsAnswer_data();
    void testShowsTheRobotsAnswer();
    void aFailedWriteIsShownAndTheDialogStays_data();
    void aFailedWriteIsShownAndTheDialogStays();
    void aSecretWithALineBreakIsRefusedAndTheEditsStay();
    void theKindsEditNamesEachKind();
    void theKindsTypedShowByTheirNames_data();
    void theKindsTypedShowByTheirNames();
    void eachChangeIsRecordedWithTheSecretsMasked();

  private:
    // Looks a child widget up by object name and stops the run at once when it is absent, so a
    // renamed widget fails loudly instead of crashing on null.
    template <class T>
    T* find(const char* name) {
        T* w = dialog_->findChild<T*>(name);
        if (!w) qFatal("no %s", name);
        return w;
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }

    std::unique_ptr<testing::TempSettings> settings_;
    std::unique_ptr<testing::LoopbackServer> robot_;
    std::unique_ptr<WebhookDialog> dialog_;
    // Guards bodies_, which the server's thread fills and the test thread reads.
    std::mutex mutex_;
    std::vector<std::string> bodies_;
    // The JSON the fake robot sends back; a test may replace it before clicking.
    std::string answer_;
};

void WebhookDialogTest::init() {
    settings_ = std::make_unique<testing::TempSettings>();
    robot_ = std::make_unique<testing::LoopbackServer>();
    robot_->server().Post("/robot", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        bodies_.push_back(req.body);
        res.set_content(answer_, "application/json");
    });
    robot_->start();
    bodies_.clear();
    // A success answer by default, so tests that do not set one see the robot accept.
    answer_ = R"({"errcode":0,"errmsg":"ok"})";
    dialog_ = std::make_unique<WebhookDialog>(settings_->store(),
                                              Timeouts::both(std::chrono::seconds(5)));
}

void WebhookDialogTest::cleanup() {
    // Reverse of init: the dialog, built on settings_'s store, goes before the server and the
    // settings.
    dialog_.reset();
    robot_.reset();
    settings_.reset();
}

void WebhookDialogTest::addsEditsAndRemovesWebhooks() {
    // The secret is typed hidden, and a fresh settings file holds no webhook.
    QCOMPARE(find<QLineEdit>("webhookSecretEdit")->echoMode(), QLineEdit::Password);
    QCOMPARE(find<QListWidget>("webhookList")->count(), 0);

    find<QLineEdit>("webhookUrlEdit")
        ->setText("https://oapi.dingtalk.com/robot/send?access_token=tk1");
    find<QComboBox>("webhookKindBox")->setCurrentText("dingtalk");
    find<QLineEdit>("webhookSecretEdit")->setText("SECxyz");
    find<QLineEdit>("webhookKindsEdit")->setText("churujin, chicang");
    find<QLineEdit>("webhookMentionEdit")->setText("13800000000");
    find<QCheckBox>("webhookOnBox")->setChecked(true);
    click("webhookAddButton");
    // Only the address and kind are changed before the second add.
    find<QLineEdit>("webhookUrlEdit")->setText(QString::fromStdString(robot_->url("/robot")));
    find<QComboBox>("webhookKindBox")->setCurrentText("json");
    click("webhookAddButton");

    // Read through a new SettingsStore on the file, so the check sees what reached the disk, not
    // the dialog's store in memory.
    auto hooks = readWebhooks(SettingsStore(settings_->file()));
    QCOMPARE(hooks.size(), std::size_t(2));
    QCOMPARE(hooks[0].number, 1);
    QCOMPARE(hooks[0].kind, WebhookKind::DingTalk);
    QCOMPARE(hooks[0].secret, std::string("SECxyz"));
    QCOMPARE(hooks[0].kinds, (std::vector<std::string>{"churujin", "chicang"}));
    QVERIFY(hooks[0].on);
    QCOMPARE(hooks[1].number, 2);
    QCOMPARE(hooks[1].kind, WebhookKind::Json);
    auto* list = find<QListWidget>("webhookList");
    QCOMPARE(list->count(), 2);
    // The list shows each hook without its access token.
    QVERIFY(!list->item(0)->text().contains("tk1"));  // the token is not shown

    // Selecting a row loads that hook into the edits, secret included.
    list->setCurrentRow(0);
    QCOMPARE(find<QLineEdit>("webhookSecretEdit")->text(), QString("SECxyz"));
    find<QCheckBox>("webhookOnBox")->setChecked(false);
    // Saving with the box cleared turns the hook off and keeps its secret.
    click("webhookSaveButton");
    hooks = readWebhooks(SettingsStore(settings_->file()));
    QVERIFY(!hooks[0].on);
    QCOMPARE(hooks[0].secret, std::string("SECxyz"));

    list->setCurrentRow(0);
    // Removing the first hook leaves the second under its number 2; numbers are not closed up.
    click("webhookRemoveButton");
    hooks = readWebhooks(SettingsStore(settings_->file()));
    QCOMPARE(hooks.size(), std::size_t(1));
    QCOMPARE(hooks[0].number, 2);
    QCOMPARE(list->count(), 1);
}

// Each row pairs the robot's JSON answer with the label text expected; a refusal shows errcode and
// errmsg after the failure text.
void WebhookDialogTest::testShowsTheRobotsAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("taken") << R"({"errcode":0,"errmsg":"ok"})"
                           << "测试成功";
    QTest::newRow("refused") << R"({"errcode":310000,"errmsg":"sign not match"})"
                             << "测试失败:errcode=310000 sign not match";
}

void WebhookDialogTest::testShowsTheRobotsAnswer() {
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    answer_ = answer.toStdString();
    // A hook at the loopback robot that is never added; the test button sends it as typed.
    find<QLineEdit>("webhookUrlEdit")->setText(QString::fromStdString(robot_->url("/robot")));
    find<QComboBox>("webhookKindBox")->setCurrentText("wecom");
    click("webhookTestButton");
    QCOMPARE(find<QLabel>("webhookAnswerLabel")->text(), shown);
    // Locked before reading bodies_, which the server thread fills.
    std::lock_guard lock(mutex_);
    QCOMPARE(bodies_.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(bodies_[0]).contains("群通知测试"));
}

void WebhookDialogTest::aFailedWriteIsShownAndTheDialogStays_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("editsStay");
    // The remove row does not check that the typed address stays.
    QTest::newRow("add") << "webhookAddButton" << true;
    QTest::newRow("save") << "webhookSaveButton" << true;
    QTest::newRow("remove") << "webhookRemoveButton" << false;
}

// config.ini lies in a "folder" that is a regular file, so no write can take, even for root.
void WebhookDialogTest::aFailedWriteIsShownAndTheDialogStays() {
    QFETCH(QString, button);
    QFETCH(bool, editsStay);
    // A folder for this test alone: dialog_ is rebuilt below on a store that cannot reach its
    // file.
    testing::TempDir dir("webhook-dialog");
    std::ofstream(dir.path() / "not-a-folder") << "x";
    SettingsStore store(dir.path() / "not-a-folder" / "config.ini");
    WebhookConfig held;
    held.number = 1;
    held.url = "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k1";
    held.kind = WebhookKind::WeCom;
    held.on = true;
    try {
        // Seeds one hook in the store's memory so there is a row to select, save or remove.
        writeWebhook(store, held);  // fails to reach the file, and is held in memory
    } catch (const std::runtime_error&) {
    }
    dialog_ = std::make_unique<WebhookDialog>(store, Timeouts::both(std::chrono::seconds(5)));
    dialog_->show();
    auto* list = find<QListWidget>("webhookList");
    QCOMPARE(list->count(), 1);
    list->setCurrentRow(0);
    const QString typed = "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k2";
    find<QLineEdit>("webhookUrlEdit")->setText(typed);

    click(button.toUtf8().constData());

    // The dialog stays open and reports the failure in its answer label instead of closing.
    QVERIFY(dialog_->isVisible());
    const QString shown = find<QLabel>("webhookAnswerLabel")->text();
    QVERIFY2(shown.startsWith("保存失败:无法写入配置文件"), qPrintable(shown));
    if (editsStay) QCOMPARE(find<QLineEdit>("webhookUrlEdit")->text(), typed);
    // dialog_ was built on the local store, so it is released before the store goes out of scope.
    dialog_.reset();
}

void WebhookDialogTest::aSecretWithALineBreakIsRefusedAndTheEditsStay() {
    dialog_->show();
    const QString url = QString::fromStdString(robot_->url("/robot"));
    find<QLineEdit>("webhookUrlEdit")->setText(url);
    find<QComboBox>("webhookKindBox")->setCurrentText("dingtalk");
    // A line break in the secret would start a key of its own in the settings file, so the add is
    // refused.
    find<QLineEdit>("webhookSecretEdit")->setText("SEC1\nSEC2");
    click("webhookAddButton");

    QVERIFY(dialog_->isVisible());
    QCOMPARE(find<QLabel>("webhookAnswerLabel")->text(),
             QString("保存失败:配置项 secret 的值含换行"));
    QCOMPARE(find<QLineEdit>("webhookUrlEdit")->text(), url);
    // Nothing reached the file, nor the store held in memory.
    QVERIFY(readWebhooks(SettingsStore(settings_->file())).empty());
    QVERIFY(readWebhooks(settings_->store()).empty());
}

void WebhookDialogTest::theKindsTypedShowByTheirNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // An empty field means every kind; the high and low point codes share one name shown once;
    // spaces around codes are dropped; an unknown code is shown after the known names with its
    // code.
    QTest::newRow("nothing: every kind") << ""
                                         << "全部报警";
    QTest::newRow("two kinds") << "churujin,chicang"
                               << "出入金、持仓明细";
    QTest::newRow("the high and the low point are one name") << "gaodian,didian"
                                                             << "高低点";
    QTest::newRow("spaces around the codes") << " zhongduan , loginnew "
                                             << "监控中断、新客户登陆";
    QTest::newRow("a code the monitor does not raise") << "churujin,dazijing"
                                                       << "出入金  未知:dazijing";
}

void WebhookDialogTest::theKindsTypedShowByTheirNames() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto* names = find<QLabel>("webhookKindNamesLabel");
    // A known code is typed first, so even the empty row proves the label follows a change of the
    // field.
    find<QLineEdit>("webhookKindsEdit")->setText("meidianjiazhi");
    QCOMPARE(names->text(), QStringLiteral("每点价值"));
    find<QLineEdit>("webhookKindsEdit")->setText(typed);
    QCOMPARE(names->text(), shown);
}

// Adding, saving and removing a webhook each record the section's changed keys, the address
// and the secret as "***", at the time of the change.
void WebhookDialogTest::eachChangeIsRecordedWithTheSecretsMasked() {
    // A fixed clock gives every recorded change the same time; it is unset before the checks so
    // later tests see the real clock.
    FixedClock clock({2031, 5, 20, 15, 30, 0, 0});
    Clock::setInstance(&clock);
    std::vector<SettingChange> kept;
    // The log's sink appends each batch of rows it is given to kept.
    const ChangeLog log("王五", [&kept](std::vector<SettingChange> rows) {
        kept.insert(kept.end(), rows.begin(), rows.end());
    });
    dialog_ = std::make_unique<WebhookDialog>(
        settings_->store(), Timeouts::both(std::chrono::seconds(5)), nullptr, &log);
    find<QLineEdit>("webhookUrlEdit")->setText("https://robot.example/send?access_token=tk1");
    find<QLineEdit>("webhookSecretEdit")->setText("SEC1");
    // Added with the kind box left at its default, which the first expected rows show as json.
    click("webhookAddButton");
    find<QLineEdit>("webhookKindsEdit")->setText("churujin");
    click("webhookSaveButton");
    // Removing records every key of the section going to empty.
    click("webhookRemoveButton");
    Clock::setInstance(nullptr);

    QStringList got;
    for (const auto& c : kept) {
        QCOMPARE(c.at, std::string("2031-05-20 15:30:00"));
        QCOMPARE(c.by, std::string("王五"));
        got << QString::fromStdString(c.section + " " + c.setting + ": " + c.oldValue + " -> " +
                                      c.newValue);
    }
    // Within each change the keys come in alphabetical order, and the address and secret are
    // masked both when set and when removed.
    const QStringList expected = {
        // added
        "webhook1 kind:  -> json",
        "webhook1 on:  -> 0",
        "webhook1 secret:  -> ***",
        "webhook1 url:  -> ***",
        // saved
        "webhook1 kinds:  -> churujin",
        // removed
        "webhook1 kind: json -> ",
        "webhook1 kinds: churujin -> ",
        "webhook1 on: 0 -> ",
        "webhook1 secret: *** -> ",
        "webhook1 url: *** -> ",
    };
    // Joined into one text so a failure shows the whole list at once.
    QCOMPARE(got.join("\n"), expected.join("\n"));
}

QTEST_MAIN(WebhookDialogTest)
// The kinds edit takes codes; its tip gives each code's name.
void WebhookDialogTest::theKindsEditNamesEachKind() {
    // The tip has one line per code, the code then its name, and the high and low point codes
    // share a name.
    const QString tip = find<QLineEdit>("webhookKindsEdit")->toolTip();
    for (const char* line :
         {"gaodian 高低点", "didian 高低点", "loginnew 新客户登陆", "meidianjiazhi 每点价值",
          "dazijin 大资金", "churujin 出入金", "zhongduan 监控中断"})
        QVERIFY2(tip.split('\n').contains(QString::fromUtf8(line)), line);
}

#include "webhook_dialog_test.moc"
