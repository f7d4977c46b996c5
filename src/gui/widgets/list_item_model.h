#pragma once

#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "core/monitor/monitor_model.h"
#include "gui/widgets/list_columns.h"
#include "core/settings/settings_store.h"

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

    // Shows the list's rows as they are now.
    void reload();
    const std::string& listName() const { return name_; }

  private:
    const ListRow* row(int r) const;

    MonitorModel& model_;
    std::string name_;
    const SettingsStore& settings_;
    const std::vector<ListColumn>& columns_;
    int shownRows_ = 0;
};

}  // namespace vantrell
