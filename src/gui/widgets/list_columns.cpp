/*
 * Holds a static table of the six list views' column captions and widths, keyed by list name, and
 * names which lists sort on header clicks. The map is built once on the first call. std::less<>
 * lets find take a string_view without building a std::string. An unknown name gets a shared
 * static empty vector, so every returned reference stays valid for the program's life.
 */
#include "gui/widgets/list_columns.h"

#include <map>
#include <string>

#include "core/monitor/control_names.h"

namespace vantrell {

const std::vector<ListColumn>& listColumns(std::string_view listName) {
    static const std::map<std::string, std::vector<ListColumn>, std::less<>> columns = {
        {control::kPositionSummaryList,
         {{"", 30},
          {"多均", 40},
          {"数量", 40},
          {"盈亏", 50},
          {"空均", 40},
          {"数量", 40},
          {"盈亏", 50},
          {"单差", 40},
          {"盈亏", 50}}},
        {control::kPositionDetailsList,
         {{"", 30},
          {"名称", 50},
          {"商品", 40},
          {"", 30},
          {"", 30},
          {"持仓", 40},
          {"止损", 40},
          {"止盈", 40},
          {"浮盈亏", 60},
          {"机构", 50}}},
        {control::kOnlineList, {{"", 0}, {"名字", 50}, {"IP", 0}, {"IP", 80}}},
        {control::kCustomerFundsList,
         {{"", 25},
          {"名称", 50},
          {"期初", 0},
          {"出入金", 0},
          {"现盈亏", 50},
          {"平盈亏", 48},
          {"持盈亏", 48},
          {"手续费", 0},
          {"占用金", 48},
          {"可用金", 48},
          {"当前", 48},
          {"风险", 45},
          {"机构", 0}}},
        {control::kTransfersList,
         {{"", 0}, {"时间", 0}, {"名称", 50}, {"类型", 0}, {"金额", 70}, {"状态", 0}}},
        {control::kAccountsList,
         {{"", 30}, {"名称", 50}, {"机构", 50}, {"激活时间", 70}, {"可用资金", 75}}},
    };
    static const std::vector<ListColumn> none;
    const auto it = columns.find(listName);
    return it == columns.end() ? none : it->second;
}

// ModelView connects header clicks to sorting only for lists that pass this test; other lists
// ignore header clicks.
bool isSortableList(std::string_view listName) {
    return listName == control::kPositionDetailsList || listName == control::kCustomerFundsList ||
           listName == control::kTransfersList;
}

}  // namespace vantrell
