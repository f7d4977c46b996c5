#include "core/monitor/monitor_model.h"

#include <stdexcept>
#include <utility>

#include "core/monitor/control_names.h"
#include "core/monitor/list_sort.h"

namespace vantrell {
namespace {

struct LabelSeed {
    const char* name;
    const char* text;
    Rgb color;
    int fontSize;
    bool bold;
};

// Value labels of the monitoring page with their initial texts and fonts; the two hidden
// month labels carry this month's history between processors.
constexpr Rgb kChicangyingkuiStart{219, 26, 215};
const LabelSeed kLabels[] = {
    {control::kPriceLabel, "0", colors::red, 20, true},
    {"maijia1", "0", colors::black, 8, false},
    {"maijia2", "0", colors::black, 8, false},
    {"zuigao", "0", colors::black, 8, false},
    {"zuidi", "0", colors::black, 8, false},
    {"shijian", "0", colors::black, 8, false},
    {control::kTotalProfitLabel, "--", colors::red, 20, true},
    {"qichuquanyi", "--", colors::black, 8, false},
    {"fengxianlv", "--", colors::red, 8, true},
    {"fengxianbaozhengjin", "--", colors::black, 8, false},
    {"pingcangyingkui", "--", colors::black, 8, false},
    {"chicangyingkui", "--", kChicangyingkuiStart, 8, false},
    {control::kPointValueLabel, "--", colors::red, 8, false},
    {"guilingdianwei", "--", colors::black, 8, false},
    {control::kTodayIncomeLabel, "--", colors::black, 8, false},
    {"zaixianrenshu", "--", colors::black, 8, false},
    {control::kTradersLabel, "--", colors::black, 8, false},
    {"zongkaihushu", "--", colors::black, 8, false},
    {"yuekaihu", "--", colors::black, 8, false},
    {"jinkaihushu", "--", colors::black, 8, false},
    {"youzijin", "--", colors::black, 8, false},
    {control::kCustomerFundsLabel, "--", colors::red, 8, false},
    {control::kTodayNetDepositLabel, "--", colors::black, 8, false},
    {control::kTodayUsedFundsLabel, "--", colors::black, 8, false},
    {control::kTodayFreeFundsLabel, "--", colors::black, 8, false},
    {control::kOnlineFundsLabel, "--", colors::black, 8, false},
    {control::kOnlinePositionShareLabel, "--", colors::black, 8, false},
    {control::kMonthFeesLabel, "--", colors::black, 8, false},
    {control::kMonthPerformanceLabel, "--", colors::black, 8, false},
    {control::kTodayFeesLabel, "--", colors::blue, 8, false},
    {control::kTodayPerformanceLabel, "--", colors::red, 8, false},
    {control::kPositionShareLabel, "--", colors::black, 8, false},
    {control::kMonthProfitLabel, "--", colors::black, 8, false},
    {control::kMonthIncomeLabel, "--", colors::black, 8, false},
    {control::kLargeFundsPeopleCaption, "20万在线人:", colors::black, 8, false},
    {control::kLargeFundsFundsCaption, "20万在线金:", colors::black, 8, false},
    {control::kLargeFundsPeopleLabel, "--", colors::black, 8, false},
    {control::kLargeFundsFundsLabel, "--", colors::black, 8, false},
    {control::kDepositsLabel, "--", colors::black, 8, false},
    {control::kWithdrawalsLabel, "--", colors::black, 8, false},
    {control::kTransferBalanceLabel, "--", colors::black, 8, false},
    {control::kMonthHistoryFeesLabel, "--", colors::black, 8, false},
    {control::kMonthHistoryProfitLabel, "--", colors::black, 8, false},
};

const char* const kLists[] = {
    control::kPositionSummaryList, control::kPositionDetailsList, control::kOnlineList,
    control::kCustomerFundsList,   control::kTransfersList,       control::kAccountsList,
};

template <class Map>
auto& find(Map& map, std::string_view name, const char* what) {
    auto it = map.find(name);
    if (it == map.end()) throw std::out_of_range(std::string(what) + std::string(name));
    return it->second;
}

}  // namespace

MonitorModel::MonitorModel() {
    for (const auto& s : kLabels)
        labels_.emplace(s.name, LabelState{s.text, s.color, s.fontSize, s.bold});
    for (const auto* name : kLists) lists_.emplace(name, ListState{{}, initialSortState(name)});
}

LabelState& MonitorModel::label(std::string_view name) { return find(labels_, name, "no label "); }

const LabelState& MonitorModel::label(std::string_view name) const {
    return find(labels_, name, "no label ");
}

void MonitorModel::setText(std::string_view name, std::string text) {
    auto& l = label(name);
    if (l.text == text) return;
    l.text = std::move(text);
    dirtyLabels_.emplace(name);
}

void MonitorModel::setColor(std::string_view name, Rgb color) {
    auto& l = label(name);
    if (l.color == color) return;
    l.color = color;
    dirtyLabels_.emplace(name);
}

void MonitorModel::setFontSize(std::string_view name, int points) {
    auto& l = label(name);
    if (l.fontSize == points) return;
    l.fontSize = points;
    dirtyLabels_.emplace(name);
}

ListState& MonitorModel::list(std::string_view name) { return find(lists_, name, "no list "); }

const ListState& MonitorModel::list(std::string_view name) const {
    return find(lists_, name, "no list ");
}

void MonitorModel::touchList(std::string_view name) {
    list(name);
    dirtyLists_.emplace(name);
}

std::set<std::string> MonitorModel::takeDirtyLabels() { return std::exchange(dirtyLabels_, {}); }

std::set<std::string> MonitorModel::takeDirtyLists() { return std::exchange(dirtyLists_, {}); }

}  // namespace vantrell
