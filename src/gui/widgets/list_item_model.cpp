#include "gui/widgets/list_item_model.h"

#include <algorithm>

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
      shown_(model_.list(name_).rows) {}

int ListItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ListItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// What the view was last told, so that rows never change under it between two reloads.
const ListRow* ListItemModel::row(int r) const {
    return r >= 0 && r < static_cast<int>(shown_.size()) ? &shown_[r] : nullptr;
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

void ListItemModel::reload(bool all) {
    const std::vector<ListRow>& rows = model_.list(name_).rows;
    const int now = static_cast<int>(rows.size());
    const int before = static_cast<int>(shown_.size());
    const int common = std::min(now, before);
    repaintChanged(rows, 0, common, all);
    if (now < before) {
        beginRemoveRows({}, now, before - 1);
        shown_.resize(rows.size());
        endRemoveRows();
    } else if (now > before) {
        beginInsertRows({}, before, now - 1);
        shown_.insert(shown_.end(), rows.begin() + before, rows.end());
        endInsertRows();
    }
}

void ListItemModel::repaintChanged(const std::vector<ListRow>& rows, int first, int last,
                                   bool all) {
    const int lastColumn = columnCount() - 1;
    int r = first;
    while (r < last) {
        if (!all && rows[r] == shown_[r]) {
            ++r;
            continue;
        }
        const int from = r;
        while (r < last && (all || !(rows[r] == shown_[r]))) {
            shown_[r] = rows[r];
            ++r;
        }
        emit dataChanged(index(from, 0), index(r - 1, lastColumn));
    }
}

}  // namespace vantrell
