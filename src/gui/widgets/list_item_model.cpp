/*
 * Adapts one list of the MonitorModel into a Qt table model. It keeps its own copy, shown_, of the
 * rows the view was last told about; rowCount and data read only that copy. reload brings the copy
 * up to the model's rows in two steps. It first updates rows in place with grouped dataChanged
 * signals, then removes or appends rows at the end. Colours are looked up at each paint through
 * cellStyle with the settings, so they are never stored in shown_.
 */
#include "gui/widgets/list_item_model.h"

#include <algorithm>
#include <string_view>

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
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ListItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// What the view was last told, so that rows never change under it between two reloads.
const ListRow* ListItemModel::row(int r) const {
    return r >= 0 && r < static_cast<int>(shown_.size()) ? &shown_[r] : nullptr;
}

namespace {

// Column 0 the caption, column i + 1 sub-item i; empty beyond the row.
std::string_view cell(const ListRow& row, int column) {
    if (column == 0) return row.caption;
    const auto i = static_cast<std::size_t>(column - 1);
    return i < row.subItems.size() ? std::string_view(row.subItems[i]) : std::string_view();
}

}  // namespace

QVariant ListItemModel::data(const QModelIndex& index, int role) const {
    const ListRow* r = index.isValid() ? row(index.row()) : nullptr;
    if (!r) return {};
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            const std::string_view text = cell(*r, column);
            // Converted with an explicit length, since a string_view need not end in a null
            // character.
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        case Qt::BackgroundRole: {
            // With no colour set, an empty QVariant lets the view use its default brush.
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
    // Rows present on both sides are compared and updated first, then only the tail changes.
    // Example: 5 shown and 3 now updates rows 0–2 and removes rows 3–4. 3 shown and 5 now updates
    // rows 0–2 and appends rows 3–4 from the model. Earlier row indexes therefore keep their
    // meaning for the view.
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

// The columns to repaint when `was` becomes `now`: every column when a sub-item that the colour
// rules read changed, else the shown columns whose texts changed. Null when nothing shown changed.
std::optional<std::pair<int, int>> ListItemModel::changedColumns(const ListRow& was,
                                                                 const ListRow& now) const {
    // Equal rows skip all per-cell comparison.
    if (was == now) return std::nullopt;
    const int lastColumn = columnCount() - 1;
    // A change in a sub-item the colour rules read may recolour any cell of the row, so the whole
    // row repaints even when that sub-item is hidden or beyond the columns.
    for (const std::size_t i : colorInputs(name_))
        if (cell(was, static_cast<int>(i) + 1) != cell(now, static_cast<int>(i) + 1))
            return std::pair(0, lastColumn);
    std::optional<std::pair<int, int>> span;
    for (int c = 0; c <= lastColumn; ++c) {
        // Hidden columns (width 0) are skipped, so a change only there sends no signal. The span
        // runs from the first to the last changed column: changes in columns 2 and 5 give (2, 5).
        if (columns_[c].width == 0 || cell(was, c) == cell(now, c)) continue;
        span = span ? std::pair(span->first, c) : std::pair(c, c);
    }
    return span;
}

void ListItemModel::repaintChanged(const std::vector<ListRow>& rows, int first, int last,
                                   bool all) {
    const std::pair<int, int> everyColumn(0, columnCount() - 1);
    // Runs of rows with shown changes, each told in one signal over the columns they changed.
    std::optional<std::pair<int, int>> run;
    int from = first;
    // The loop runs one past the last row; that pass has no span, so it emits the final run.
    for (int r = first; r <= last; ++r) {
        std::optional<std::pair<int, int>> span;
        if (r < last) {
            span = all ? std::optional(everyColumn) : changedColumns(shown_[r], rows[r]);
            // The row is copied whenever it differs, even with no shown change (for example, only
            // a hidden column changed), so shown_ keeps matching the model.
            if (all || span || !(rows[r] == shown_[r])) shown_[r] = rows[r];
        }
        // Consecutive changed rows merge into one run over the union of their columns. Example:
        // row 3 changing columns 1–2 and row 4 changing columns 4–6 give one signal over rows 3–4
        // and columns 1–6. An unchanged row ends the run and emits it.
        if (span && run) {
            run = std::pair(std::min(run->first, span->first), std::max(run->second, span->second));
            continue;
        }
        if (run) emit dataChanged(index(from, run->first), index(r - 1, run->second));
        run = span;
        from = r;
    }
}

}  // namespace vantrell
