/*
 * Shows one alarm's action history as a read-only record table, under a title line with the
 * alarm's time, kind name and text. The given actions first pass through
 * withEarlierAcknowledgment, which may put one built entry at the front. The empty-history label
 * depends on that result, not on the list as given.
 */
#include "gui/journal/alarm_history_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/alerts/alarm_kinds.h"
#include "gui/journal/record_table.h"

namespace vantrell {
namespace {

const std::vector<const char*> kColumns = {"时间", "操作人", "监控端", "操作", "结果", "备注"};

QString q(const std::string& s) { return QString::fromStdString(s); }

// The actions, led by the row's own acknowledgment when none of them made it: a journal kept
// acknowledgments before it kept their history.
std::vector<AlarmAction> withEarlierAcknowledgment(const JournalRow& row,
                                                   std::vector<AlarmAction> actions) {
    // An unacknowledged row needs nothing added, and any recorded acknowledge action means the
    // history already covers the acknowledgment.
    if (row.acknowledgedAt.empty()) return actions;
    for (const auto& a : actions)
        if (a.action == kActionAcknowledge) return actions;
    // The entry is built from the row's own fields; its station and note are left empty.
    AlarmAction ack;
    ack.alarmId = row.id;
    ack.at = row.acknowledgedAt;
    ack.by = row.acknowledgedBy;
    ack.action = kActionAcknowledge;
    ack.outcome = row.outcome;
    actions.insert(actions.begin(), ack);
    return actions;
}

}  // namespace

AlarmHistoryDialog::AlarmHistoryDialog(const JournalRow& row, const std::vector<AlarmAction>& taken,
                                       QWidget* parent)
    : QDialog(parent) {
    const std::vector<AlarmAction> actions = withEarlierAcknowledgment(row, taken);
    setObjectName("AlarmHistoryDialog");
    setWindowTitle(QStringLiteral("处理记录"));
    std::vector<QStringList> rows;
    rows.reserve(actions.size());
    for (const AlarmAction& a : actions)
        rows.push_back({q(a.at), q(a.by), q(a.station), q(alarmActionName(a.action)), q(a.outcome),
                        q(a.note)});
    // Every row holds six cells in kColumns order, so the table's columns line up with its
    // headers.
    QTableWidget* table = recordTable(this, "ListView_alarmHistory", kColumns, rows);
    QDialogButtonBox* buttons = closeButtonBox(this);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(
        QStringLiteral("%1  %2  %3").arg(q(row.at), q(alarmKindName(row.kind)), q(row.text)), this);
    title->setObjectName("Label_alarm");
    title->setWordWrap(true);
    layout->addWidget(title);
    // The table is added even when it is empty, below this label.
    if (actions.empty()) layout->addWidget(new QLabel(QStringLiteral("尚无处理记录"), this));
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(720, 320);
}

}  // namespace vantrell
