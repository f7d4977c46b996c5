#include "gui/journal/alarm_history_dialog.h"

#include <iterator>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/alerts/alarm_kinds.h"

namespace vantrell {
namespace {

const char* const kColumns[] = {"时间", "操作人", "监控端", "操作", "结果", "备注"};

QString q(const std::string& s) { return QString::fromStdString(s); }

// The actions, led by the row's own acknowledgment when none of them made it: a journal kept
// acknowledgments before it kept their history.
std::vector<AlarmAction> withEarlierAcknowledgment(const JournalRow& row,
                                                   std::vector<AlarmAction> actions) {
    if (row.acknowledgedAt.empty()) return actions;
    for (const auto& a : actions)
        if (a.action == kActionAcknowledge) return actions;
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
    auto* table = new QTableWidget(int(actions.size()), int(std::size(kColumns)), this);
    table->setObjectName("ListView_alarmHistory");
    QStringList headers;
    for (const char* c : kColumns) headers << QString::fromUtf8(c);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 150);
    for (int r = 0; r < int(actions.size()); ++r) {
        const AlarmAction& a = actions[std::size_t(r)];
        const QString cells[] = {q(a.at),      q(a.by),  q(a.station), q(alarmActionName(a.action)),
                                 q(a.outcome), q(a.note)};
        for (int c = 0; c < int(std::size(cells)); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(
        QStringLiteral("%1  %2  %3").arg(q(row.at), q(alarmKindName(row.kind)), q(row.text)), this);
    title->setObjectName("Label_alarm");
    title->setWordWrap(true);
    layout->addWidget(title);
    if (actions.empty()) layout->addWidget(new QLabel(QStringLiteral("尚无处理记录"), this));
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(720, 320);
}

}  // namespace vantrell
