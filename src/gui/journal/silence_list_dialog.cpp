/*
 * Lists the silences it is given as a read-only table with one row per silence and single-row
 * selection. "提前结束" hands the selected silence's id to the endEarly callback. It then removes that
 * silence from both the vector and the table, so row r of the table always describes silences_[r].
 * windowText turns a silence's window into the text shown in the period column.
 */
#include "gui/journal/silence_list_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/alerts/alarm_kinds.h"

namespace vantrell {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// An empty match field is shown as "全部", meaning the silence does not narrow on it.
QString orAll(const std::string& s) { return s.empty() ? QStringLiteral("全部") : q(s); }

const char* const kColumns[] = {"类型", "客户", "IP", "时段", "原因", "创建人", "监控端"};
const char* const kWeekdayNames[] = {"一", "二", "三", "四", "五", "六", "日"};

}  // namespace

QString SilenceListDialog::windowText(const SilenceRow& s) {
    // A non-weekly silence shows its stored start and end texts joined by " - ".
    if (!s.weekly()) return q(s.startsAt) + " - " + q(s.endsAt);
    QString days = QStringLiteral("每周");
    // Each weekday digit from '1' to '7' picks its name through d - '1', as SilenceDialog::silence
    // writes them. For example, "13" with 22:00 and 02:00 reads "每周一三 22:00-02:00".
    for (const char d : s.weekdays) days += QString::fromUtf8(kWeekdayNames[d - '1']);
    return days + " " + q(s.dailyFrom) + "-" + q(s.dailyTo);
}

SilenceListDialog::SilenceListDialog(std::vector<SilenceRow> silences,
                                     std::function<void(long long id)> endEarly, QWidget* parent)
    : QDialog(parent), silences_(std::move(silences)), endEarly_(std::move(endEarly)) {
    setWindowTitle(QStringLiteral("静音列表"));
    table_ = new QTableWidget(int(silences_.size()), int(std::size(kColumns)), this);
    table_->setObjectName("ListView_silences");
    QStringList headers;
    for (const char* c : kColumns) headers << QString::fromUtf8(c);
    table_->setHorizontalHeaderLabels(headers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < int(silences_.size()); ++r) {
        const SilenceRow& s = silences_[std::size_t(r)];
        // The order of the cells must follow kColumns. A non-empty kind is shown by its name from
        // alarmKindName.
        const QString cells[] = {s.kind.empty() ? QStringLiteral("全部") : q(alarmKindName(s.kind)),
                                 orAll(s.customer),
                                 orAll(s.ip),
                                 windowText(s),
                                 q(s.reason),
                                 q(s.createdBy),
                                 q(s.station)};
        for (int c = 0; c < int(std::size(cells)); ++c)
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    table_->resizeColumnsToContents();
    end_ = new QPushButton(QStringLiteral("提前结束"), this);
    end_->setObjectName("Button_silenceEnd");
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    auto* bar = new QHBoxLayout;
    bar->addWidget(end_);
    bar->addStretch(1);
    bar->addWidget(close);
    layout->addLayout(bar);
    resize(760, 320);
    connect(end_, &QPushButton::clicked, this, &SilenceListDialog::endSelected);
    // Close only accepts; silences ended before it have already gone through the callback.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void SilenceListDialog::endSelected() {
    // currentRow is -1 when no row is current, and the bounds check then does nothing.
    const int row = table_->currentRow();
    if (row < 0 || row >= int(silences_.size())) return;
    // The callback runs before the erase, while the id is still at this row. The row is removed
    // right away, without waiting for the callback's outcome.
    endEarly_(silences_[std::size_t(row)].id);
    silences_.erase(silences_.begin() + row);
    table_->removeRow(row);
}

}  // namespace vantrell
