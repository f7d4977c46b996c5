#include "core/monitor/monitor_model.h"

#include <stdexcept>
#include <utility>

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
    {"xianjia", "0", colors::red, 20, true},
    {"maijia1", "0", colors::black, 8, false},
    {"maijia2", "0", colors::black, 8, false},
    {"zuigao", "0", colors::black, 8, false},
    {"zuidi", "0", colors::black, 8, false},
    {"shijian", "0", colors::black, 8, false},
    {"zongyingkui", "--", colors::red, 20, true},
    {"qichuquanyi", "--", colors::black, 8, false},
    {"fengxianlv", "--", colors::red, 8, true},
    {"fengxianbaozhengjin", "--", colors::black, 8, false},
    {"pingcangyingkui", "--", colors::black, 8, false},
    {"chicangyingkui", "--", kChicangyingkuiStart, 8, false},
    {"meidianjiazhi", "--", colors::red, 8, false},
    {"guilingdianwei", "--", colors::black, 8, false},
    {"Label_jinrizongshouru", "--", colors::black, 8, false},
    {"zaixianrenshu", "--", colors::black, 8, false},
    {"Label_zuodanrenshu", "--", colors::black, 8, false},
    {"zongkaihushu", "--", colors::black, 8, false},
    {"yuekaihu", "--", colors::black, 8, false},
    {"jinkaihushu", "--", colors::black, 8, false},
    {"youzijin", "--", colors::black, 8, false},
    {"Label_kehuzongzijin", "--", colors::red, 8, false},
    {"Label_jinrijingrujin", "--", colors::black, 8, false},
    {"Label_jinriyiyongjin", "--", colors::black, 8, false},
    {"Label_jinrikeyongjin", "--", colors::black, 8, false},
    {"Label_zaixianzijin", "--", colors::black, 8, false},
    {"Label_zaixianchicangzhanbi", "--", colors::black, 8, false},
    {"Label_benyueshouxufei", "--", colors::black, 8, false},
    {"Label_benyueyeji", "--", colors::black, 8, false},
    {"Label_jinrishouxufei", "--", colors::blue, 8, false},
    {"Label_jinriyeji", "--", colors::red, 8, false},
    {"Label_chicangzhanbi", "--", colors::black, 8, false},
    {"Label_benyuezongyingkui", "--", colors::black, 8, false},
    {"Label_benyuezongshouru", "--", colors::black, 8, false},
    {"Label_xwanzaixian", "20万在线人:", colors::black, 8, false},
    {"Label_xwanzaixianjin", "20万在线金:", colors::black, 8, false},
    {"Label_xwanzaixianvalue", "--", colors::black, 8, false},
    {"Label_xwanzaixianjinvalue", "--", colors::black, 8, false},
    {"Label_rujingongji", "--", colors::black, 8, false},
    {"Label_chujingongji", "--", colors::black, 8, false},
    {"Label_churujinchazhi", "--", colors::black, 8, false},
    {"L_benyuelishishouxufei", "--", colors::black, 8, false},
    {"L_benyuelishizongyingkui", "--", colors::black, 8, false},
};

const char* const kLists[] = {
    "ListView_chicanghuizong",  "ListView_chicangmingxi", "ListView_zaixianjiankong",
    "ListView_kehuzijinchaxun", "ListView_kehuchurujin",  "ListView_kehuweihu",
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
