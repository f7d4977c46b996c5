#pragma once

#include <array>
#include <string>

#include <QDialog>

#include "core/base/clock.h"
#include "core/journal/journal_row.h"
#include "core/journal/silence_row.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QLineEdit;
class QTimeEdit;

namespace vantrell {

// "静音…": a silence proposed from an alarm row (its kind and customer), for 30 minutes,
// 2 hours, the rest of today, a window of the user's own, or weekly (weekdays and hh:mm to
// hh:mm), with the reason it needs: OK stays off until there is one.
class SilenceDialog : public QDialog {
    Q_OBJECT
  public:
    // The spans offered, in the order of the choice.
    enum Span { HalfHour, TwoHours, Today, Custom, Weekly };

    SilenceDialog(const JournalRow& proposed, LocalDateTime now, QWidget* parent = nullptr);

    // The silence as chosen: what it matches, its window and its reason (no creator yet).
    SilenceRow silence() const;

  private:
    void check();

    const LocalDateTime now_;
    QComboBox* kind_ = nullptr;
    QLineEdit* customer_ = nullptr;
    QLineEdit* ip_ = nullptr;
    QComboBox* span_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    std::array<QCheckBox*, 7> weekdays_{};
    QTimeEdit* dailyFrom_ = nullptr;
    QTimeEdit* dailyTo_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace vantrell
