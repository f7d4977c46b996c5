#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>

#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"
#include "gui/widgets/list_columns.h"

namespace vantrell {

// One list of the monitor model as a table: column 0 the row's caption, column i + 1 its
// sub-item i. Cell colours come from the list colour rules at paint time, so they follow the
// settings of the moment. Sub-items beyond the last column stay in the model only.
class ListItemModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    ListItemModel(MonitorModel& model, std::string listName, const SettingsStore& settings,
                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows the list's rows as they are now: only cells whose texts or colours changed are
    // repainted (hidden columns never), and rows come and go at the end, so the view keeps its
    // scroll position. With `all`, every cell is repainted (the colour rules read settings that
    // may have changed).
    void reload(bool all = false);
    const std::string& listName() const { return name_; }
    // The row as the view shows it; null outside the list.
    const ListRow* shownRow(int r) const { return row(r); }

  private:
    const ListRow* row(int r) const;
    std::optional<std::pair<int, int>> changedColumns(const ListRow& was, const ListRow& now) const;
    // Tells the view of the cells in rows [first, last) that differ from what it shows.
    void repaintChanged(const std::vector<ListRow>& rows, int first, int last, bool all);

    MonitorModel& model_;
    std::string name_;
    const SettingsStore& settings_;
    const std::vector<ListColumn>& columns_;
    std::vector<ListRow> shown_;  // the rows as the view last saw them
};

}  // namespace vantrell
