/*
 * Decides how each list cell is drawn. cellStyle dispatches on the list name to a rule that reads
 * the column, a few sub-items and the current settings. colorInputs names those sub-items, so a
 * caller can tell when a row's colours may have changed.
 */
#include "core/monitor/list_colors.h"

#include <string>

#include "core/monitor/cell_text.h"
#include "core/monitor/control_names.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

// A missing sub-item reads as empty text.
std::string_view subItem(const ListRow& row, std::size_t i) {
    return i < row.subItems.size() ? std::string_view(row.subItems[i]) : std::string_view();
}

CellStyle positionSummaryStyle(int column) {
    if (column >= 1 && column <= 3) return {colors::lightRed, std::nullopt};
    if (column >= 4 && column <= 6) return {colors::lightGreen, std::nullopt};
    if (column == 0 || column == 7 || column == 8) return {colors::amber, std::nullopt};
    return {};
}

CellStyle positionDetailsStyle(const ListRow& row, int column, const SettingsStore& settings) {
    // Column 8 is red on white whatever the limit or the row.
    if (column == 8) return {colors::red, colors::white};
    // While the lot limit is not an integer (the user is retyping it) the rows keep the
    // list's own colours.
    const auto limit = tryInteger(settings.get(setting::kPositionWarning));
    if (!limit) return {};
    const auto lots = tryInteger(subItem(row, 2));
    // Only strictly above the limit counts: with limit 10, a 12-lot row on side "多" is amber and a
    // 10-lot one pink. A lots text that tryInteger cannot read counts as not above.
    const bool big = lots && *lots > *limit;
    if (subItem(row, 3) == "多") return {big ? colors::amber : colors::pink, std::nullopt};
    return {big ? colors::green : colors::paleGreen, std::nullopt};
}

CellStyle onlineStyle(const ListRow& row, const SettingsStore& settings) {
    // The exempt address is checked first, so its row stays black even when the place or the red
    // mark would make it red.
    if (subItem(row, 1) == settings.get(setting::kExemptIp)) return {std::nullopt, colors::black};
    if (settings.alarmOn(AlarmSwitch::IpWarning)) {
        const std::string place = settings.get(setting::kWatchedPlace);
        // An empty place is skipped, because every text contains it.
        if (!place.empty() && subItem(row, 2).find(place) != std::string_view::npos)
            return {std::nullopt, colors::red};
    }
    if (subItem(row, 4) == "red") return {std::nullopt, colors::red};
    return {};
}

}  // namespace

CellStyle cellStyle(std::string_view listName, const ListRow& row, int column,
                    const SettingsStore& settings) {
    if (listName == control::kPositionSummaryList) return positionSummaryStyle(column);
    if (listName == control::kPositionDetailsList)
        return positionDetailsStyle(row, column, settings);
    if (listName == control::kOnlineList) return onlineStyle(row, settings);
    if (listName == control::kCustomerFundsList)
        return column == 4 ? CellStyle{colors::red, colors::white}
                           : CellStyle{colors::white, std::nullopt};
    if (listName == control::kTransfersList)
        return {subItem(row, 2) == "出金" ? colors::paleGreen : colors::pink, std::nullopt};
    return {};
}

const std::vector<std::size_t>& colorInputs(std::string_view listName) {
    // Lots and side; address, place and the red mark; the transfer's type.
    static const std::vector<std::size_t> details{2, 3}, online{1, 2, 4}, transfers{2}, none;
    if (listName == control::kPositionDetailsList) return details;
    if (listName == control::kOnlineList) return online;
    if (listName == control::kTransfersList) return transfers;
    return none;
}

}  // namespace vantrell
