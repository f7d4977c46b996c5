#pragma once

#include <optional>

#include <QSortFilterProxyModel>
#include <QString>

class QWidget;

namespace vantrell {

// Shows what the filter "行情软件|*.exe" shows: folders and .exe files; on systems whose programs
// carry no ending, also files marked executable.
class QuoteProgramFilter : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
};

// The file dialogs of the window. The open-file dialog of the "选择" buttons returns the full
// path of the chosen file, or an empty text when the dialog was cancelled.
class FileChooser {
  public:
    static QString chooseQuoteProgram(QWidget* parent);
    // The save dialog of "导出会话…": the cookie file to write, or empty when cancelled.
    static QString chooseSessionExport(QWidget* parent);
    // Test hook: the next call returns `path` (empty: cancelled) without showing a dialog.
    static void setNextChoice(std::optional<QString> path);
};

}  // namespace vantrell
