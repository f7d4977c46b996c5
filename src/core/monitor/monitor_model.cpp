/*
 * Holds the page's figures and lists. Setters change a label only when the value differs, and then
 * record the label as dirty. The take functions hand the dirty sets to the window and clear them,
 * so each change is repainted once.
 */
#include "core/monitor/monitor_model.h"

#include <stdexcept>
#include <utility>

#include "core/base/text_ops.h"
#include "core/monitor/control_names.h"
#include "core/monitor/list_sort.h"

namespace vantrell {
namespace {

// The only lists the model holds; list() throws for any other name.
const char* const kLists[] = {
    control::kPositionSummaryList, control::kPositionDetailsList, control::kOnlineList,
    control::kCustomerFundsList,   control::kTransfersList,       control::kAccountsList,
};

template <class Map>
auto& find(Map& map, std::string_view name, const char* what) {
    auto it = map.find(name);
    // The message is the prefix followed by the name, e.g. "no list " and then the unknown name.
    if (it == map.end()) throw std::out_of_range(std::string(what) + std::string(name));
    return it->second;
}

}  // namespace

MonitorModel::MonitorModel() {
    // A figure absent from the table keeps the LabelState defaults.
    for (const auto& f : figureTable())
        labels_[index(f.id)] = LabelState{f.text, f.color, f.fontSize, f.bold};
    for (const auto* name : kLists) lists_.emplace(name, ListState{{}, initialSortState(name)});
}

template <class T>
void MonitorModel::change(Figure figure, T LabelState::*field, T value) {
    auto& l = labels_[index(figure)];
    // Setting an equal value marks nothing, so it costs no repaint.
    if (l.*field == value) return;
    l.*field = std::move(value);
    dirtyLabels_.insert(figure);
}

void MonitorModel::setText(Figure figure, std::string text) {
    change(figure, &LabelState::text, std::move(text));
}

void MonitorModel::setColor(Figure figure, Rgb color) { change(figure, &LabelState::color, color); }

void MonitorModel::setFontSize(Figure figure, int points) {
    change(figure, &LabelState::fontSize, points);
}

void MonitorModel::setMonthHistory(double fees, double profit) {
    std::string feesText = formatGeneral(fees);
    std::string profitText = formatGeneral(profit);
    // If tryNumber cannot read a text, that field is left empty.
    monthHistory_ = {tryNumber(feesText), tryNumber(profitText)};
    setText(Figure::MonthHistoryFees, std::move(feesText));
    setText(Figure::MonthHistoryProfit, std::move(profitText));
}

ListState& MonitorModel::list(std::string_view name) { return find(lists_, name, "no list "); }

const ListState& MonitorModel::list(std::string_view name) const {
    return find(lists_, name, "no list ");
}

void MonitorModel::touchList(std::string_view name) {
    // The list is looked up first, so an unknown name throws before anything is marked.
    list(name);
    dirtyLists_.emplace(name);
}

std::set<Figure> MonitorModel::takeDirtyLabels() { return std::exchange(dirtyLabels_, {}); }

std::set<std::string> MonitorModel::takeDirtyLists() { return std::exchange(dirtyLists_, {}); }

}  // namespace vantrell
