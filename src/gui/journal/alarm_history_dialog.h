#pragma once

#include <vector>

#include <QDialog>

#include "core/journal/alarm_action.h"
#include "core/journal/journal_row.h"

namespace vantrell {

// An alarm's history: its kind's name and text, then each action in the order taken (时间,
// 操作人, 监控端, 操作, 结果, 备注). A row acknowledged before the journal kept the history
// shows that acknowledgment first.
class AlarmHistoryDialog : public QDialog {
    Q_OBJECT
  public:
    AlarmHistoryDialog(const JournalRow& row, const std::vector<AlarmAction>& actions,
                       QWidget* parent = nullptr);
};

}  // namespace vantrell
