/*
 * Checks that insertWindowPage places each page at the tab position its kind calls for, whatever
 * the order pages are added in. Each data row feeds a page list into an empty QTabWidget. The test
 * checks that the returned index holds the widget and that the widget is named from
 * windowPageInfo. It then compares all tab captions, in tab order, with the expected list.
 */
#include "gui/widgets/window_pages.h"

#include <vector>

#include <QTabWidget>
#include <QTest>

namespace vantrell {

using Pages = std::vector<WindowPage>;

class WindowPagesTest : public QObject {
    Q_OBJECT
  private slots:
    void pagesTakeTheirPlaceInTheListWhateverTheOrderOfAdding_data();
    void pagesTakeTheirPlaceInTheListWhateverTheOrderOfAdding();
};

void WindowPagesTest::pagesTakeTheirPlaceInTheListWhateverTheOrderOfAdding_data() {
    QTest::addColumn<Pages>("added");
    QTest::addColumn<QStringList>("captions");
    using P = WindowPage;
    const Pages built = {P::Login, P::Settings, P::Monitor, P::Accounts, P::Calendar, P::Log};
    QTest::newRow("the window's six pages without the journal")
        << built << QStringList{"登陆设置", "设置", "监控", "客户维护", "财经日历", "日志"};
    Pages installed = built;
    // Journal and Charts are added last, yet the expected list puts Charts right after the
    // monitoring page and Journal at the end, so insertion must place by kind rather than append.
    installed.push_back(P::Journal);
    installed.push_back(P::Charts);
    const QStringList all = {"登陆设置", "设置",     "监控", "走势",
                             "客户维护", "财经日历", "日志", "报警记录"};
    QTest::newRow("the journal's pages installed after the window's") << installed << all;
    QTest::newRow("backwards") << Pages{P::Journal, P::Log,     P::Calendar, P::Accounts,
                                        P::Charts,  P::Monitor, P::Settings, P::Login}
                               << all;
    // With only three pages present, Charts still lands between Monitor and Log, so a page's place
    // is relative to the pages already there, not a fixed index.
    QTest::newRow("charts beside the monitoring page only")
        << Pages{P::Charts, P::Log, P::Monitor} << QStringList{"监控", "走势", "日志"};
}

void WindowPagesTest::pagesTakeTheirPlaceInTheListWhateverTheOrderOfAdding() {
    QFETCH(Pages, added);
    QFETCH(QStringList, captions);
    QTabWidget tabs;
    for (const WindowPage page : added) {
        auto* widget = new QWidget;
        // Checking the widget at the returned index proves the index is where the page really
        // went, even when a later insertion lands before an earlier page.
        const int at = insertWindowPage(&tabs, page, widget);
        QCOMPARE(tabs.widget(at), widget);
        QCOMPARE(widget->objectName(), QString::fromUtf8(windowPageInfo(page).name));
    }
    QStringList shown;
    for (int i = 0; i < tabs.count(); ++i) shown << tabs.tabText(i);
    QCOMPARE(shown, captions);
}

}  // namespace vantrell

QTEST_MAIN(vantrell::WindowPagesTest)
#include "window_pages_test.moc"
