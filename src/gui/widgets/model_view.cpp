/*
 * Binds the monitor model to the form's widgets found by object name. Figure labels are looked up
 * through figureTable, and list views by list name. Each view gets a ListItemModel, column widths
 * and hidden columns from listColumns, and a sort hook if the list is sortable. refresh repaints
 * only what the model marks dirty; refreshAll clears the dirty marks and repaints everything.
 * showList keeps the current row tied to the same data across reloads and adjusts the scroll so
 * the row stays put on screen.
 */
#include "gui/widgets/model_view.h"

#include <algorithm>
#include <optional>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QTreeView>
#include <QWidget>

#include "core/monitor/list_sort.h"
#include "gui/widgets/form_widgets.h"
#include "gui/widgets/list_columns.h"
#include "gui/widgets/list_item_model.h"

namespace vantrell {

ModelView::ModelView(MonitorModel& model, const SettingsStore& settings, QWidget* form)
    : QObject(form), model_(model) {
    // Labels missing from the form stay null, and showLabel skips them.
    for (const auto& f : figureTable())
        labels_[static_cast<std::size_t>(f.id)] = form->findChild<QLabel*>(f.name);
    for (const auto& [name, state] : model_.lists()) {
        auto* view = form->findChild<QTreeView*>(QString::fromStdString(name));
        // A list with no view on the form gets no model and is never shown.
        if (!view) continue;
        auto* items = new ListItemModel(model_, name, settings, view);
        view->setModel(items);
        const auto& columns = listColumns(name);
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            view->header()->resizeSection(c, columns[c].width);
            view->setColumnHidden(c, columns[c].width == 0);
        }
        if (isSortableList(name)) {
            connect(view->header(), &QHeaderView::sectionClicked, this,
                    [this, n = name](int column) { columnClicked(n, column); });
        }
        lists_[name] = {view, items};
    }
    refreshAll();
}

void ModelView::refresh() {
    for (const Figure f : model_.takeDirtyLabels()) showLabel(f, false);
    for (const auto& name : model_.takeDirtyLists()) showList(name, false);
}

void ModelView::refreshAll() {
    // The dirty sets are taken and discarded, since everything is repainted next; otherwise the
    // next refresh would repaint them again.
    model_.takeDirtyLabels();
    model_.takeDirtyLists();
    for (const auto& f : figureTable()) showLabel(f.id, true);
    for (const auto& [name, l] : lists_) showList(name, true);
}

QTreeView* ModelView::listView(const std::string& name) const {
    const auto it = lists_.find(name);
    return it == lists_.end() ? nullptr : it->second.first;
}

void ModelView::showLabel(Figure figure, bool force) {
    QLabel* l = label(figure);
    if (!l) return;
    const LabelState& s = model_.label(figure);
    auto& shown = shownLabels_[static_cast<std::size_t>(figure)];
    // shownLabels_ holds the last state applied, so without force an unchanged label is left
    // untouched.
    if (!force && shown == s) return;
    shown = s;
    l->setText(QString::fromStdString(s.text));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(s.color.r, s.color.g, s.color.b));
    l->setPalette(p);
    l->setFont(formFont(pointsToPixels(s.fontSize), s.bold));
    l->adjustSize();  // auto-size: a longer figure is never cut
}

namespace {

// What tells a row from the others: its caption and the key sub-items kept beyond the shown
// columns.
std::string rowKey(const ListRow& row, int columns) {
    std::string key = row.caption;
    // Starts at sub-item columns - 1, the first one no column shows. With 10 columns, sub-items
    // 0–8 are shown and the key takes 9 onward. The separator keeps differently split texts from
    // joining into the same key.
    for (std::size_t i = static_cast<std::size_t>(std::max(columns - 1, 0));
         i < row.subItems.size(); ++i)
        key += '\x1f' + row.subItems[i];
    return key;
}

}  // namespace

// The row under the user's cursor is kept by its key: when rows move (a sort, a row added
// above it), the cursor and selection follow the row rather than the position.
void ModelView::showList(const std::string& name, bool all) {
    const auto it = lists_.find(name);
    if (it == lists_.end()) return;
    auto [view, items] = it->second;
    const QModelIndex current = view->currentIndex();
    // Taken before reload, which overwrites the shown row.
    const ListRow* before = current.isValid() ? items->shownRow(current.row()) : nullptr;
    const int columns = items->columnCount();
    const std::optional<std::string> keep =
        before ? std::optional<std::string>(rowKey(*before, columns)) : std::nullopt;
    const int top = before ? view->visualRect(current).top() : 0;
    items->reload(all);
    if (!keep) return;
    const ListRow* at = items->shownRow(current.row());
    // The same key at the same row means nothing moved, so selection and scroll stay as they are.
    if (at && rowKey(*at, columns) == *keep) return;
    const auto& rows = model_.list(name).rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rowKey(rows[r], columns) != *keep) continue;
        const QModelIndex moved = items->index(static_cast<int>(r), current.column());
        QScrollBar* bar = view->verticalScrollBar();
        const int scroll = bar->value();
        // setCurrentIndex may itself scroll to reveal the row; restoring the old value first makes
        // the shift measured from where the user was looking.
        view->selectionModel()->setCurrentIndex(
            moved, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The row stays where the reader's eyes are: scroll by as much as it moved.
        bar->setValue(scroll);
        const int rowHeight = std::max(view->visualRect(moved).height(), 1);
        const int shift = view->visualRect(moved).top() - top;
        // Example: a row that was at y 40 and is now at y 100 scrolls down 60 pixels in per-pixel
        // mode, bringing it back to y 40. In per-item mode with 20-pixel rows it scrolls 3 rows.
        bar->setValue(scroll + (view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel
                                    ? shift
                                    : shift / rowHeight));
        return;
    }
}

void ModelView::columnClicked(const std::string& name, int column) {
    // onColumnClick acts on the model; refresh then shows whatever that left marked dirty.
    onColumnClick(model_, name, column);
    refresh();
}

}  // namespace vantrell
