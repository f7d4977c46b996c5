/*
 * Lays out setting changes as a read-only record table, one row per change, in the order given. A
 * label above the table says when there are none, and a close button sits below it.
 */
#include "gui/journal/change_log_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/journal/record_table.h"

namespace vantrell {
namespace {

const std::vector<const char*> kColumns = {"时间",   "操作人", "站点", "分组",
                                           "设置项", "原值",   "新值"};

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ChangeLogDialog::ChangeLogDialog(const std::vector<SettingChange>& changes, QWidget* parent)
    : QDialog(parent) {
    setObjectName("ChangeLogDialog");
    setWindowTitle(QStringLiteral("修改记录"));
    std::vector<QStringList> rows;
    rows.reserve(changes.size());
    for (const SettingChange& c : changes)
        rows.push_back({q(c.at), q(c.by), q(c.station), q(c.section), q(c.setting), q(c.oldValue),
                        q(c.newValue)});
    QTableWidget* table = recordTable(this, "ListView_changes", kColumns, rows);
    // Column 5 is 原值 and is widened so that old values can be read.
    table->setColumnWidth(5, 160);
    auto* layout = new QVBoxLayout(this);
    // The empty table is still added, below this label.
    if (changes.empty()) layout->addWidget(new QLabel(QStringLiteral("尚无修改记录"), this));
    layout->addWidget(table);
    layout->addWidget(closeButtonBox(this));
    resize(860, 360);
}

}  // namespace vantrell
