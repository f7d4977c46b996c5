/*
 * Builds the read-only tables and the close button that the journal's record dialogs share.
 * recordTable sizes a table to the rows and captions given and fills it cell by cell.
 * closeButtonBox gives a dialog one relabelled Close button that rejects it.
 */
#include "gui/journal/record_table.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace vantrell {

QTableWidget* recordTable(QWidget* parent, const char* objectName,
                          const std::vector<const char*>& columns,
                          const std::vector<QStringList>& rows) {
    auto* table = new QTableWidget(int(rows.size()), int(columns.size()), parent);
    table->setObjectName(objectName);
    QStringList headers;
    for (const char* c : columns) headers << QString::fromUtf8(c);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 150);
    // A row with fewer texts than there are columns leaves its last cells without items.
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList& cells = rows[std::size_t(r)];
        for (int c = 0; c < int(cells.size()); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    return table;
}

QDialogButtonBox* closeButtonBox(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // Close has the reject role, so the box emits rejected and the dialog closes through reject().
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace vantrell
