#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include <QObject>

#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"

class QLabel;
class QTreeView;
class QWidget;

namespace vantrell {

class ListItemModel;

// Shows the monitor model in the window: every figure in the QLabel of its object name (text,
// colour, font size and weight) and every list in the QTreeView of the same name.
// Header clicks on the sortable lists sort the model's list. Main thread only.
class ModelView : public QObject {
    Q_OBJECT
  public:
    // Binds to the labels and list views that exist under `form`; shows the whole model.
    ModelView(MonitorModel& model, const SettingsStore& settings, QWidget* form);

    // Repaints the labels and lists that changed since the last refresh.
    void refresh();
    // Repaints everything.
    void refreshAll();

    QLabel* label(Figure figure) const { return labels_[static_cast<std::size_t>(figure)]; }
    QTreeView* listView(const std::string& name) const;

  private:
    void showLabel(Figure figure, bool force);
    void showList(const std::string& name, bool all);
    void columnClicked(const std::string& name, int column);

    MonitorModel& model_;
    std::array<QLabel*, kFigureCount> labels_{};
    // As last shown, to skip unchanged ones.
    std::array<std::optional<LabelState>, kFigureCount> shownLabels_;
    std::map<std::string, std::pair<QTreeView*, ListItemModel*>> lists_;
};

}  // namespace vantrell
