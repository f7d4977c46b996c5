#include "gui/widgets/model_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QWidget>

#include "core/monitor/list_sort.h"
#include "gui/widgets/form_widgets.h"
#include "gui/widgets/list_columns.h"
#include "gui/widgets/list_item_model.h"

namespace vantrell {

ModelView::ModelView(MonitorModel& model, const SettingsStore& settings, QWidget* form)
    : QObject(form), model_(model) {
    for (const auto& [name, state] : model_.labels()) {
        if (auto* l = form->findChild<QLabel*>(QString::fromStdString(name))) labels_[name] = l;
    }
    for (const auto& [name, state] : model_.lists()) {
        auto* view = form->findChild<QTreeView*>(QString::fromStdString(name));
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
    for (const auto& name : model_.takeDirtyLabels()) showLabel(name);
    for (const auto& name : model_.takeDirtyLists()) showList(name);
}

void ModelView::refreshAll() {
    model_.takeDirtyLabels();
    model_.takeDirtyLists();
    for (const auto& [name, l] : labels_) showLabel(name);
    for (const auto& [name, l] : lists_) showList(name);
}

QLabel* ModelView::label(const std::string& name) const {
    const auto it = labels_.find(name);
    return it == labels_.end() ? nullptr : it->second;
}

QTreeView* ModelView::listView(const std::string& name) const {
    const auto it = lists_.find(name);
    return it == lists_.end() ? nullptr : it->second.first;
}

void ModelView::showLabel(const std::string& name) {
    QLabel* l = label(name);
    if (!l) return;
    const LabelState& s = model_.label(name);
    l->setText(QString::fromStdString(s.text));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(s.color.r, s.color.g, s.color.b));
    l->setPalette(p);
    l->setFont(formFont(pointsToPixels(s.fontSize), s.bold));
    l->adjustSize();  // auto-size: a longer figure is never cut
}

void ModelView::showList(const std::string& name) {
    const auto it = lists_.find(name);
    if (it != lists_.end()) it->second.second->reload();
}

void ModelView::columnClicked(const std::string& name, int column) {
    onColumnClick(model_, name, column);
    refresh();
}

}  // namespace vantrell
