#pragma once

#include <vector>

#include <QStringList>

class QDialog;
class QDialogButtonBox;
class QTableWidget;
class QWidget;

namespace vantrell {

// A read-only table of records under the column captions, one row of texts a record, the
// first column wide enough for a time.
QTableWidget* recordTable(QWidget* parent, const char* objectName,
                          const std::vector<const char*>& columns,
                          const std::vector<QStringList>& rows);

// The "关闭" button of a dialog that only shows.
QDialogButtonBox* closeButtonBox(QDialog* dialog);

}  // namespace vantrell
