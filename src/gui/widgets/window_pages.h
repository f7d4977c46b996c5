#pragma once

#include <span>

class QTabWidget;
class QWidget;

namespace vantrell {

// The window's eight pages on `PageControl1`, in their order.
enum class WindowPage { Login, Settings, Monitor, Charts, Accounts, Calendar, Log, Journal };

struct WindowPageInfo {
    WindowPage id;
    const char* name;     // the page's object name
    const char* caption;  // its tab's text
    // Built with the window (gui/window/pages.h), or added later by its installer
    // (installChartsTab, installJournalTab) when the journal is open.
    bool installed;
};

// Every page, in the order of the tabs.
std::span<const WindowPageInfo> windowPages();
const WindowPageInfo& windowPageInfo(WindowPage page);

// Adds `widget` to `tabs` as `page`, named and captioned from the list, in front of the first
// tab that comes later in the list (at the end when none does). Returns its index.
int insertWindowPage(QTabWidget* tabs, WindowPage page, QWidget* widget);

}  // namespace vantrell
