/*
 * Edits the webhook sections of the settings. The list shows each stored webhook, the form shows
 * the selected one, and the buttons add, save, test or remove it. Each item stores its webhook
 * number as user data, with 0 meaning no selection. reload() and showSelected() read the store
 * afresh every time rather than keeping a copy. Every change goes through write(), which records
 * before and after values in the change log and rebuilds the list. Test sends one message with the
 * form's values without saving them.
 */
#include "gui/alerts/webhook_dialog.h"

#include <exception>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/alerts/alarm_kinds.h"
#include "core/alerts/webhook_sink.h"
#include "core/base/clock.h"
#include "core/journal/change_log.h"
#include "core/settings/settings_store.h"
#include "gui/base/ui_wait.h"

namespace vantrell {
namespace {

// The kind box's entries, in this order; edited() maps the chosen text back through
// parseWebhookKind.
const WebhookKind kKinds[] = {WebhookKind::WeCom, WebhookKind::DingTalk, WebhookKind::Feishu,
                              WebhookKind::Json};

QString joined(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& i : items) list << QString::fromStdString(i);
    return list.join(',');
}

// Splits on commas, trims each part and drops blank ones: " a, ,b," gives {"a", "b"}.
std::vector<std::string> split(const QString& text) {
    std::vector<std::string> out;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) out.push_back(part.trimmed().toStdString());
    return out;
}

// The list's line for a webhook: its number, kind, whether on, and the address's host only,
// so that the token is not shown.
QString describe(const WebhookConfig& c) {
    QString host = QString::fromStdString(c.url);
    const int scheme = host.indexOf("://");
    if (scheme >= 0) host = host.mid(scheme + 3);
    host = host.section('/', 0, 0);
    return QString("%1  %2  %3  %4")
        .arg(QString::fromStdString(webhookSection(c.number)),
             QString::fromStdString(webhookKindName(c.kind)), host, c.on ? "开启" : "关闭");
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The codes the kinds edit takes, each with the name a desk reads.
QString kindsTip() {
    QStringList lines;
    for (const auto& k : alarmKindNames())
        lines << QStringLiteral("%1 %2").arg(QString::fromLatin1(k.kind),
                                             QString::fromUtf8(k.name));
    return lines.join('\n');
}

// The kinds typed in the kinds edit as a desk reads them: their names, each once; a code the
// monitor does not raise is called unknown, an empty edit takes every kind.
QString kindsNamed(const QString& text) {
    QStringList names, unknown;
    for (const auto& kind : split(text)) {
        const std::string name = alarmKindName(kind);
        // alarmKindName returning the code unchanged is taken to mean the monitor does not know
        // it.
        if (name == kind)
            unknown << QString::fromStdString(kind);
        else if (!names.contains(QString::fromStdString(name)))
            names << QString::fromStdString(name);
    }
    // Both lists are empty only when the edit holds nothing but commas and spaces.
    if (names.isEmpty() && unknown.isEmpty()) return QStringLiteral("全部报警");
    QString shown = names.join(QStringLiteral("、"));
    // Unknown codes follow the names after two spaces; with no known code, "x,y" shows as
    // "未知:x,y".
    if (!unknown.isEmpty())
        shown += (shown.isEmpty() ? "" : "  ") + QStringLiteral("未知:") + unknown.join(',');
    return shown;
}

}  // namespace

WebhookDialog::WebhookDialog(SettingsStore& settings, Timeouts timeouts, QWidget* parent,
                             const ChangeLog* changes)
    : QDialog(parent), settings_(settings), timeouts_(timeouts), changes_(changes) {
    setWindowTitle("群通知");
    list_ = new QListWidget(this);
    list_->setObjectName("webhookList");
    url_ = new QLineEdit(this);
    url_->setObjectName("webhookUrlEdit");
    kind_ = new QComboBox(this);
    kind_->setObjectName("webhookKindBox");
    for (WebhookKind k : kKinds) kind_->addItem(QString::fromStdString(webhookKindName(k)));
    secret_ = new QLineEdit(this);
    secret_->setObjectName("webhookSecretEdit");
    secret_->setEchoMode(QLineEdit::Password);
    kinds_ = new QLineEdit(this);
    kinds_->setObjectName("webhookKindsEdit");
    kinds_->setPlaceholderText("churujin,chicang,…(空:全部)");
    kinds_->setToolTip(kindsTip());
    kindNames_ = new QLabel(this);
    kindNames_->setObjectName("webhookKindNamesLabel");
    kindNames_->setWordWrap(true);
    // Starts with the empty edit's text, since no textChanged signal fires before a webhook is
    // shown.
    kindNames_->setText(kindsNamed({}));
    mention_ = new QLineEdit(this);
    mention_->setObjectName("webhookMentionEdit");
    on_ = new QCheckBox("开启", this);
    on_->setObjectName("webhookOnBox");
    answer_ = new QLabel(this);
    answer_->setObjectName("webhookAnswerLabel");
    answer_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow("地址:", url_);
    form->addRow("类型:", kind_);
    form->addRow("密钥:", secret_);
    form->addRow("报警:", kinds_);
    form->addRow("", kindNames_);
    form->addRow("@手机号:", mention_);
    form->addRow("", on_);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = button(this, "webhookAddButton", "添加");
    QPushButton* save = button(this, "webhookSaveButton", "保存");
    QPushButton* test = button(this, "webhookTestButton", "测试");
    QPushButton* remove = button(this, "webhookRemoveButton", "删除");
    QPushButton* close = button(this, "webhookCloseButton", "关闭");
    for (QPushButton* b : {add, save, test, remove, close}) buttons->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(answer_);
    right->addWidget(new QLabel("修改在下次启动后生效", this));
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(right, 2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    connect(kinds_, &QLineEdit::textChanged, this,
            [this](const QString& text) { kindNames_->setText(kindsNamed(text)); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(test, &QPushButton::clicked, this, [this] { this->test(); });
    connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // No webhook has number 0, so this selects the first row when there is one.
    reload(0);
}

void WebhookDialog::reload(int selectNumber) {
    // Signals are blocked so that clearing and refilling does not call showSelected per row; it is
    // called once at the end.
    const QSignalBlocker block(list_);
    list_->clear();
    int row = 0;
    for (const auto& c : readWebhooks(settings_)) {
        auto* item = new QListWidgetItem(describe(c), list_);
        item->setData(Qt::UserRole, c.number);
        // row stays 0 when selectNumber is not found, so the first webhook is selected instead.
        if (c.number == selectNumber) row = list_->count() - 1;
    }
    // An empty list leaves no selection, so showSelected clears the form.
    list_->setCurrentRow(list_->count() > 0 ? row : -1);
    showSelected();
}

int WebhookDialog::selectedNumber() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void WebhookDialog::showSelected() {
    // Stays default-constructed when no webhook carries the selected number, which clears the
    // form.
    WebhookConfig c;
    for (const auto& w : readWebhooks(settings_))
        if (w.number == selectedNumber()) c = w;
    url_->setText(QString::fromStdString(c.url));
    kind_->setCurrentText(QString::fromStdString(webhookKindName(c.kind)));
    secret_->setText(QString::fromStdString(c.secret));
    kinds_->setText(joined(c.kinds));
    mention_->setText(joined(c.mention));
    on_->setChecked(c.on);
    answer_->clear();
}

WebhookConfig WebhookDialog::edited() const {
    WebhookConfig c;
    // Taken from the selection, not the form; 0 when nothing is selected, which save() treats as a
    // new webhook.
    c.number = selectedNumber();
    c.url = url_->text().trimmed().toStdString();
    c.kind = parseWebhookKind(kind_->currentText().toStdString());
    // The URL is trimmed as well; the kinds and mentions are trimmed per item by split().
    c.secret = secret_->text().trimmed().toStdString();  // a pasted secret may end in a newline
    c.kinds = split(kinds_->text());
    c.mention = split(mention_->text());
    c.on = on_->isChecked();
    return c;
}

void WebhookDialog::add() {
    // Indexed by webhook number, so index 0 stays unused.
    std::vector<bool> used(kMaxWebhooks + 1, false);
    for (const auto& w : readWebhooks(settings_)) used[w.number] = true;
    int free = 0;
    // Picks the lowest free number: with 1 and 3 taken, the new webhook gets 2.
    for (int n = 1; n <= kMaxWebhooks && free == 0; ++n)
        if (!used[n]) free = n;
    if (free == 0) {
        answer_->setText("最多" + QString::number(kMaxWebhooks) + "个群通知");
        return;
    }
    WebhookConfig c = edited();
    c.number = free;
    if (c.url.empty()) {
        answer_->setText("请填写地址");
        return;
    }
    // Passing free as selectNumber selects the new webhook after the reload.
    write(
        free, [&] { writeWebhook(settings_, c); }, free);
}

void WebhookDialog::save() {
    WebhookConfig c = edited();
    // With nothing selected, saving creates a new webhook from the form.
    if (c.number == 0) return add();
    if (c.url.empty()) {
        answer_->setText("请填写地址");
        return;
    }
    write(
        c.number, [&] { writeWebhook(settings_, c); }, c.number);
}

void WebhookDialog::test() {
    WebhookConfig c = edited();
    if (c.url.empty()) {
        answer_->setText("请填写地址");
        return;
    }
    // An unsaved form carries number 0; the test sends it as number 1.
    if (c.number == 0) c.number = 1;
    AlarmEvent e;
    e.at = formatDateTime(Clock::instance().now());
    e.kind = "test";
    e.text = "群通知测试";
    std::string fault;
    // The dialog's time-outs are capped to kWebhookSendLimit in total, so a test ends within that
    // limit.
    const Timeouts timeouts = timeouts_.withTotalAtMost(kWebhookSendLimit);
    // sendWebhookMessage returns an empty string on success, otherwise the fault text shown below.
    runKeepingUiAlive([&] { fault = sendWebhookMessage(c, WebhookMessage{{e}, {}}, timeouts); });
    answer_->setText(fault.empty() ? QString("测试成功")
                                   : "测试失败:" + QString::fromStdString(fault));
}

void WebhookDialog::remove() {
    const int number = selectedNumber();
    if (number == 0) return;
    // Selecting 0 afterwards falls back to the first remaining webhook.
    write(
        number, [&] { removeWebhook(settings_, number); }, 0);
}

void WebhookDialog::write(int number, const std::function<void()>& change, int selectNumber) {
    // Taken before the change so the change log can compare old and new values of this section.
    const auto before = webhookValues(settings_, number);
    QString failure;
    try {
        change();
    } catch (const std::invalid_argument& e) {
        // Refused before anything was set: the edits stay as typed, to be mended.
        answer_->setText("保存失败:" + QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        // config.ini could not be written; the store holds the change and writes it with its
        // next successful write, so the list shows it.
        failure = "保存失败:" + QString::fromUtf8(e.what());
    }
    // Recorded even when config.ini could not be written, since the store already holds the
    // change.
    if (changes_)
        changes_->recordChanges(webhookSection(number), before, webhookValues(settings_, number));
    reload(selectNumber);
    // Set after reload, because reload's showSelected clears the answer label.
    if (!failure.isEmpty()) answer_->setText(failure);
}

}  // namespace vantrell
