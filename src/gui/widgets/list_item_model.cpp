#include "gui/widgets/list_item_model.h"

#include <QBrush>
#include <QColor>

#include "core/monitor/list_colors.h"

namespace vantrell {

ListItemModel::ListItemModel(MonitorModel& model, std::string listName,
                             const SettingsStore& settings, QObject* parent)
    : QAbstractTableModel(parent),
      model_(model),
      name_(std::move(listName)),
      settings_(settings),
      columns_(listColumns(name_)),
      shownRows_(static_cast<int>(model_.list(name_).rows.size())) {}

int ListItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int ListItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

const ListRow* ListItemModel::row(int r) const {
    const auto& rows = model_.list(name_).rows;
    return r >= 0 && r < static_cast<int>(rows.size()) ? &rows[r] : nullptr;
}

QVariant ListItemModel::data(const QModelIndex& index, int role) const {
    const ListRow* r = index.isValid() ? row(index.row()) : nullptr;
    if (!r) return {};
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            if (column == 0) return QString::fromStdString(r->caption);
            const auto i = static_cast<std::size_t>(column - 1);
            return i < r->subItems.size() ? QString::fromStdString(r->subItems[i]) : QString();
        }
        case Qt::BackgroundRole: {
            const auto style = cellStyle(name_, *r, column, settings_);
            if (!style.background) return {};
            return QBrush(QColor(style.background->r, style.background->g, style.background->b));
        }
        case Qt::ForegroundRole: {
            const auto style = cellStyle(name_, *r, column, settings_);
            if (!style.foreground) return {};
            return QBrush(QColor(style.foreground->r, style.foreground->g, style.foreground->b));
        }
        default:
            return {};
    }
}

QVariant ListItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    return QString::fromUtf8(columns_[section].header);
}

void ListItemModel::reload() {
    const int rows = static_cast<int>(model_.list(name_).rows.size());
    if (rows == shownRows_) {
        // Same number of rows: repaint the cells, keeping the view's selection and scroll.
        if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    shownRows_ = rows;
    endResetModel();
}

}  // namespace vantrell
