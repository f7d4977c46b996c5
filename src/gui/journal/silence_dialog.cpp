/*
 * Builds the silence dialog from a proposed alarm row and a "now" that is fixed when the dialog is
 * made. The form preselects the row's kind and customer. check() reruns on each change that
 * matters: it enables only the fields of the chosen span and keeps OK off until the input is
 * usable. silence() reads the widgets and turns the span into start and end times, or into
 * weekdays and daily times. The preset spans count from now_, so they start when the dialog
 * opened, not when OK was pressed.
 */
#include "gui/journal/silence_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "core/alerts/alarm_kinds.h"
#include "gui/journal/dialog_buttons.h"

namespace vantrell {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QDateTime qtTime(const LocalDateTime& t) {
    return {QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)};
}

std::string text(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// Monday first: index i stands for the digit '1' + i that silence() writes into weekdays.
const char* const kWeekdayNames[] = {"一", "二", "三", "四", "五", "六", "日"};

}  // namespace

SilenceDialog::SilenceDialog(const JournalRow& proposed, LocalDateTime now, QWidget* parent)
    : QDialog(parent), now_(now) {
    setWindowTitle(QStringLiteral("静音"));
    kind_ = new QComboBox(this);
    kind_->setObjectName("Combo_silenceKind");
    // The "全部" entry carries an empty QString as its data, so silence() gives an empty kind for
    // it.
    kind_->addItem(QStringLiteral("全部"), QString());
    for (const auto& k : alarmKindNames())
        kind_->addItem(QString::fromUtf8(k.name) + " (" + k.kind + ")", q(k.kind));
    // findData gives -1 when the proposed kind is not among the listed kinds, and the choice then
    // falls back to "全部".
    const int proposedKind = kind_->findData(q(proposed.kind));
    kind_->setCurrentIndex(proposedKind < 0 ? 0 : proposedKind);
    customer_ = new QLineEdit(q(proposed.customer), this);
    customer_->setObjectName("Edit_silenceCustomer");
    customer_->setPlaceholderText(QStringLiteral("客户编号或姓名,空为全部"));
    ip_ = new QLineEdit(this);
    ip_->setObjectName("Edit_silenceIp");
    ip_->setPlaceholderText(QStringLiteral("空为全部"));

    span_ = new QComboBox(this);
    span_->setObjectName("Combo_silenceSpan");
    // The order of these items must match the Span enum, because check() and silence() cast
    // currentIndex straight to Span.
    for (const char* s : {"30 分钟", "2 小时", "今天", "自定义", "每周"})
        span_->addItem(QString::fromUtf8(s));
    from_ = new QDateTimeEdit(qtTime(now), this);
    from_->setObjectName("Edit_silenceFrom");
    // The custom window starts as now to one hour later, so the custom span passes check() as soon
    // as a reason is given.
    to_ = new QDateTimeEdit(qtTime(now).addSecs(3600), this);
    to_->setObjectName("Edit_silenceTo");
    for (auto* e : {from_, to_}) e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    auto* days = new QHBoxLayout;
    for (std::size_t i = 0; i < weekdays_.size(); ++i) {
        weekdays_[i] = new QCheckBox(QString::fromUtf8(kWeekdayNames[i]), this);
        weekdays_[i]->setObjectName(QStringLiteral("Check_silenceDay%1").arg(i + 1));
        days->addWidget(weekdays_[i]);
    }
    // The defaults of 22:00 to 02:00 cross midnight. The dialog does not compare the daily from
    // and to times.
    dailyFrom_ = new QTimeEdit(QTime(22, 0), this);
    dailyFrom_->setObjectName("Edit_silenceDailyFrom");
    dailyTo_ = new QTimeEdit(QTime(2, 0), this);
    dailyTo_->setObjectName("Edit_silenceDailyTo");
    for (auto* e : {dailyFrom_, dailyTo_}) e->setDisplayFormat(QStringLiteral("HH:mm"));
    reason_ = new QLineEdit(this);
    reason_->setObjectName("Edit_silenceReason");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("类型"), kind_);
    form->addRow(QStringLiteral("客户"), customer_);
    form->addRow(QStringLiteral("IP"), ip_);
    form->addRow(QStringLiteral("时长"), span_);
    form->addRow(QStringLiteral("从"), from_);
    form->addRow(QStringLiteral("到"), to_);
    form->addRow(QStringLiteral("每周"), days);
    form->addRow(QStringLiteral("每天从"), dailyFrom_);
    form->addRow(QStringLiteral("每天到"), dailyTo_);
    form->addRow(QStringLiteral("原因"), reason_);
    buttons_ = okCancel(this);
    auto* layout = new QFormLayout(this);
    layout->addRow(form);
    layout->addRow(buttons_);

    // The daily times are not connected, because they never affect whether OK is allowed.
    connect(reason_, &QLineEdit::textChanged, this, &SilenceDialog::check);
    connect(span_, &QComboBox::currentIndexChanged, this, &SilenceDialog::check);
    for (auto* d : weekdays_) connect(d, &QCheckBox::toggled, this, &SilenceDialog::check);
    connect(from_, &QDateTimeEdit::dateTimeChanged, this, &SilenceDialog::check);
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, &SilenceDialog::check);
    // This first call sets the enabled fields for the initial span. With the reason still empty,
    // OK starts off.
    check();
}

SilenceRow SilenceDialog::silence() const {
    SilenceRow s;
    s.kind = kind_->currentData().toString().toStdString();
    s.customer = customer_->text().trimmed().toStdString();
    s.ip = ip_->text().trimmed().toStdString();
    s.reason = reason_->text().trimmed().toStdString();
    const QDateTime now = qtTime(now_);
    switch (Span(span_->currentIndex())) {
        case HalfHour:
            s.startsAt = text(now);
            // For example, a dialog opened at 14:10 gives a silence from 14:10 to 14:40.
            s.endsAt = text(now.addSecs(qint64{30} * 60));
            break;
        case TwoHours:
            s.startsAt = text(now);
            s.endsAt = text(now.addSecs(qint64{2} * 3600));
            break;
        case Today:
            s.startsAt = text(now);
            // This ends at midnight starting the next day. Opened at 14:10, it runs from 14:10 to
            // 00:00 of the following date.
            s.endsAt = text(QDateTime(now.date().addDays(1), QTime(0, 0)));
            break;
        case Custom:
            // These take the editors' full values, including any seconds, even though the display
            // shows only minutes.
            s.startsAt = text(from_->dateTime());
            s.endsAt = text(to_->dateTime());
            break;
        // The weekly case leaves startsAt and endsAt empty. Checking Monday and Wednesday writes
        // the weekdays "13".
        case Weekly:
            for (std::size_t i = 0; i < weekdays_.size(); ++i)
                if (weekdays_[i]->isChecked()) s.weekdays += char('1' + i);
            s.dailyFrom = dailyFrom_->time().toString(QStringLiteral("HH:mm")).toStdString();
            s.dailyTo = dailyTo_->time().toString(QStringLiteral("HH:mm")).toStdString();
            break;
    }
    return s;
}

void SilenceDialog::check() {
    const Span span = Span(span_->currentIndex());
    for (auto* e : {from_, to_}) e->setEnabled(span == Custom);
    for (auto* d : weekdays_) d->setEnabled(span == Weekly);
    for (auto* e : {dailyFrom_, dailyTo_}) e->setEnabled(span == Weekly);
    // The reason is trimmed, so a reason of only spaces keeps OK off.
    bool ok = !reason_->text().trimmed().isEmpty();
    // The end must be strictly after the start; equal times keep OK off.
    if (span == Custom) ok = ok && to_->dateTime() > from_->dateTime();
    // A weekly silence needs at least one checked day.
    if (span == Weekly) {
        bool anyDay = false;
        for (auto* d : weekdays_) anyDay = anyDay || d->isChecked();
        ok = ok && anyDay;
    }
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

}  // namespace vantrell
