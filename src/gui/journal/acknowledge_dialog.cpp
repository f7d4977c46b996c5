/*
 * Builds the journal's two input dialogs and the one-line summary they show. AcknowledgeDialog
 * pairs an outcome list with a note and re-runs check on every change to either, so OK tracks
 * whether a suspicious outcome has its note. NoteDialog enables OK only while its single note is
 * non-blank. Callers read outcome() and note() once the dialog is accepted, and both dialogs
 * return the note trimmed.
 */
#include "gui/journal/acknowledge_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/alerts/alarm_kinds.h"
#include "core/journal/alarm_action.h"
#include "gui/journal/dialog_buttons.h"

namespace vantrell {
namespace {

// Whitespace alone counts as blank, which matches the trimmed text that note() returns.
bool blank(const QLineEdit* edit) { return edit->text().trimmed().isEmpty(); }

}  // namespace

// Each kind name is kept once, in first-seen order, and the count is of rows rather than names:
// rows of kinds A, B, A named X, Y, X give "3 条报警(X、Y)".
QString rowsSummary(const std::vector<JournalRow>& rows) {
    QStringList names;
    for (const auto& r : rows) {
        const QString name = QString::fromStdString(alarmKindName(r.kind));
        if (!names.contains(name)) names << name;
    }
    return QStringLiteral("%1 条报警(%2)").arg(rows.size()).arg(names.join(QStringLiteral("、")));
}

AcknowledgeDialog::AcknowledgeDialog(const std::vector<JournalRow>& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName("AcknowledgeDialog");
    setWindowTitle(QStringLiteral("确认"));
    outcome_ = new QComboBox(this);
    outcome_->setObjectName("ComboBox_outcome");
    for (const char* o : kAlarmOutcomes) outcome_->addItem(QString::fromUtf8(o));
    note_ = new QLineEdit(this);
    note_->setObjectName("Edit_note");
    note_->setPlaceholderText(QStringLiteral("可疑时必填"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("结果:"), outcome_);
    form->addRow(QStringLiteral("备注:"), note_);
    buttons_ = okCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(rowsSummary(rows), this));
    layout->addLayout(form);
    layout->addWidget(buttons_);
    connect(outcome_, &QComboBox::currentIndexChanged, this, &AcknowledgeDialog::check);
    connect(note_, &QLineEdit::textChanged, this, &AcknowledgeDialog::check);
    // Runs once here so that OK starts in the right state for the first outcome, before any signal
    // has fired.
    check();
}

void AcknowledgeDialog::check() {
    // The comparison is on the shown item text, so the rule applies only to the item spelled
    // exactly as kOutcomeSuspicious.
    const bool needsNote = outcome() == kOutcomeSuspicious;
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!needsNote || !blank(note_));
}

std::string AcknowledgeDialog::outcome() const { return outcome_->currentText().toStdString(); }

std::string AcknowledgeDialog::note() const { return note_->text().trimmed().toStdString(); }

NoteDialog::NoteDialog(const QString& title, const QString& label, QWidget* parent)
    : QDialog(parent) {
    setObjectName("NoteDialog");
    setWindowTitle(title);
    note_ = new QLineEdit(this);
    note_->setObjectName("Edit_note");
    auto* buttons = okCancel(this);
    auto* form = new QFormLayout(this);
    form->addRow(label, note_);
    form->addRow(buttons);
    auto* ok = buttons->button(QDialogButtonBox::Ok);
    // The note starts empty, so OK starts off; each edit then enables it only for non-blank text.
    ok->setEnabled(false);
    connect(note_, &QLineEdit::textChanged, ok, [this, ok] { ok->setEnabled(!blank(note_)); });
}

std::string NoteDialog::note() const { return note_->text().trimmed().toStdString(); }

}  // namespace vantrell
