#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "core/journal/journal_row.h"

class QComboBox;
class QDialogButtonBox;
class QLineEdit;

namespace vantrell {

// "确认": the outcome of the selected alarms (正常 / 已处理 / 可疑 / 误报) and a note, which
// 可疑 requires: OK stays off until it has one.
class AcknowledgeDialog : public QDialog {
    Q_OBJECT
  public:
    AcknowledgeDialog(const std::vector<JournalRow>& rows, QWidget* parent = nullptr);

    std::string outcome() const;
    std::string note() const;

  private:
    void check();

    QComboBox* outcome_ = nullptr;
    QLineEdit* note_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// A text the action needs ("撤销确认"'s reason, "备注…"'s note): OK stays off while it is blank.
class NoteDialog : public QDialog {
    Q_OBJECT
  public:
    NoteDialog(const QString& title, const QString& label, QWidget* parent = nullptr);

    std::string note() const;

  private:
    QLineEdit* note_ = nullptr;
};

// What the dialogs say about the rows they act on: their number and their kinds' names.
QString rowsSummary(const std::vector<JournalRow>& rows);

}  // namespace vantrell
