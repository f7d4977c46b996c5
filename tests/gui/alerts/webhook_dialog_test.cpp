#include "gui/alerts/webhook_dialog.h"

#include <mutex>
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
#include "support/doubles.h"
#include "support/loopback_server.h"

using namespace vantrell;

class WebhookDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void addsEditsAndRemovesWebhooks();
    void testShowsTheRobotsAnswer_data();
    void testShowsTheRobotsAnswer();

  private:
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
    std::mutex mutex_;
    std::vector<std::string> bodies_;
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
    answer_ = R"({"errcode":0,"errmsg":"ok"})";
    dialog_ = std::make_unique<WebhookDialog>(settings_->store(),
                                              Timeouts::both(std::chrono::seconds(5)));
}

void WebhookDialogTest::cleanup() {
    dialog_.reset();
    robot_.reset();
    settings_.reset();
}

void WebhookDialogTest::addsEditsAndRemovesWebhooks() {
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
    find<QLineEdit>("webhookUrlEdit")->setText(QString::fromStdString(robot_->url("/robot")));
    find<QComboBox>("webhookKindBox")->setCurrentText("json");
    click("webhookAddButton");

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
    QVERIFY(!list->item(0)->text().contains("tk1"));  // the token is not shown

    list->setCurrentRow(0);
    QCOMPARE(find<QLineEdit>("webhookSecretEdit")->text(), QString("SECxyz"));
    find<QCheckBox>("webhookOnBox")->setChecked(false);
    click("webhookSaveButton");
    hooks = readWebhooks(SettingsStore(settings_->file()));
    QVERIFY(!hooks[0].on);
    QCOMPARE(hooks[0].secret, std::string("SECxyz"));

    list->setCurrentRow(0);
    click("webhookRemoveButton");
    hooks = readWebhooks(SettingsStore(settings_->file()));
    QCOMPARE(hooks.size(), std::size_t(1));
    QCOMPARE(hooks[0].number, 2);
    QCOMPARE(list->count(), 1);
}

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
    find<QLineEdit>("webhookUrlEdit")->setText(QString::fromStdString(robot_->url("/robot")));
    find<QComboBox>("webhookKindBox")->setCurrentText("wecom");
    click("webhookTestButton");
    QCOMPARE(find<QLabel>("webhookAnswerLabel")->text(), shown);
    std::lock_guard lock(mutex_);
    QCOMPARE(bodies_.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(bodies_[0]).contains("群通知测试"));
}

QTEST_MAIN(WebhookDialogTest)
#include "webhook_dialog_test.moc"
