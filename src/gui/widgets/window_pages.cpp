/*
 * Holds the fixed table of the window's pages (object name, tab caption, whether an installer adds
 * the page later) and places page widgets into the tab widget in table order. A compile-time check
 * ties each row's position to its enum value, so windowPageInfo indexes the table directly.
 * insertWindowPage finds a page's slot by matching the existing tabs' object names back to table
 * rows.
 */
#include "gui/widgets/window_pages.h"

#include <cstddef>
#include <iterator>
#include <optional>

#include <QTabWidget>

namespace vantrell {
namespace {

constexpr WindowPageInfo kPages[] = {
    {WindowPage::Login, "TabSheet1", "登陆设置", false},
    {WindowPage::Settings, "TabSheet_set", "设置", false},
    {WindowPage::Monitor, "TabSheet9", "监控", false},
    {WindowPage::Charts, "charts", "走势", true},
    {WindowPage::Accounts, "TabSheet2", "客户维护", false},
    {WindowPage::Calendar, "TabSheet13", "财经日历", false},
    {WindowPage::Log, "TabSheet4", "日志", false},
    {WindowPage::Journal, "TabSheet_journal", "报警记录", true},
};

constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < std::size(kPages); ++i)
        if (static_cast<std::size_t>(kPages[i].id) != i) return false;
    return true;
}
// The build fails if a row is missing, duplicated or out of order, since windowPageInfo would then
// return another page's row.
static_assert(inEnumOrder(), "one row per page, in the order of the enum");

// The place in the list of the page that `widget` is, by its object name.
std::optional<std::size_t> placeOf(const QWidget* widget) {
    for (std::size_t i = 0; i < std::size(kPages); ++i)
        if (widget->objectName() == QLatin1String(kPages[i].name)) return i;
    return std::nullopt;
}

}  // namespace

std::span<const WindowPageInfo> windowPages() { return kPages; }

const WindowPageInfo& windowPageInfo(WindowPage page) {
    return kPages[static_cast<std::size_t>(page)];
}

int insertWindowPage(QTabWidget* tabs, WindowPage page, QWidget* widget) {
    const WindowPageInfo& info = windowPageInfo(page);
    widget->setObjectName(info.name);
    int at = tabs->count();
    // Tabs whose object name matches no row are skipped. For example, inserting Charts (3) among
    // Login, Settings, Monitor and Accounts stops at Accounts (4), so Charts goes in at index 3.
    for (int i = 0; i < tabs->count(); ++i) {
        const auto place = placeOf(tabs->widget(i));
        if (place && *place > static_cast<std::size_t>(page)) {
            at = i;
            break;
        }
    }
    return tabs->insertTab(at, widget, QString::fromUtf8(info.caption));
}

}  // namespace vantrell
