/*
 * Builds the monitor page from a fixed layout in page coordinates. buildMonitorPage calls seven
 * builders in turn: five group boxes of figure labels, the captioned list views, and a vertical
 * splitter on the right that holds two quote-program panes. Each figure's value label takes the
 * object name that figureName gives it, so other code finds it by that name. The captions are
 * plain text labels. The list views, splitter, panels and buttons get names from the control
 * namespace.
 */
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/monitor/control_names.h"
#include "core/monitor/figures.h"
#include "gui/widgets/anchors.h"
#include "gui/widgets/form_widgets.h"
#include "gui/window/pages.h"

namespace vantrell {
namespace {

// Where a figure goes: its value label (text, colour and font come from the monitor model) and
// the caption label before it.
struct Placed {
    const char* caption;  // nullptr when the value stands alone
    const char* captionText;
    QPoint captionAt;
    Figure value;
    QPoint valueAt;
};

// Each entry makes at most two labels: the caption, only when one is named, then the value label.
// The value label has no text here and takes the figure's object name.
void addFigures(QWidget* box, std::initializer_list<Placed> figures) {
    for (const auto& f : figures) {
        if (f.caption) addLabel(box, f.caption, f.captionAt.x(), f.captionAt.y(), f.captionText);
        addLabel(box, figureName(f.value), f.valueAt.x(), f.valueAt.y());
    }
}

// The box spans x 2 to 202, and the next box starts at x 203.
void buildQuoteBox(QWidget* page) {
    auto* g = addGroupBox(page, "GroupBox7", {2, 3, 200, 63});
    addFigures(g, {
                      {nullptr, nullptr, {}, Figure::Price, {18, 9}},
                      {"Label9", "买价:", {120, 11}, Figure::Bid, {154, 11}},
                      {"Label8", "最高:", {120, 29}, Figure::High, {154, 29}},
                      {"Label7", "最低:", {120, 46}, Figure::Low, {154, 46}},
                      {nullptr, nullptr, {}, Figure::QuoteTime, {8, 43}},
                      {"Label10", "卖价:", {264, 9}, Figure::Ask, {298, 9}},
                  });
    // The ask caption and value are still created, so lookups by name succeed, but they are hidden
    // from the start.
    g->findChild<QLabel*>("Label10")->hide();
    g->findChild<QLabel*>(figureName(Figure::Ask))->hide();
}

// All six figures here are value labels with no caption, so the tool tips below are their only
// visible names.
void buildProfitBox(QWidget* page) {
    auto* g = addGroupBox(page, "GroupBox8", {203, 3, 234, 63});
    addFigures(g, {
                      {nullptr, nullptr, {}, Figure::TotalProfit, {18, 9}},
                      {nullptr, nullptr, {}, Figure::OpeningEquity, {142, 11}},
                      {nullptr, nullptr, {}, Figure::RiskMargin, {142, 29}},
                      {nullptr, nullptr, {}, Figure::RiskRate, {142, 46}},
                      {nullptr, nullptr, {}, Figure::ClosedProfit, {5, 46}},
                      {nullptr, nullptr, {}, Figure::FloatingProfit, {68, 46}},
                  });
    // Each lookup finds a label that addFigures created just above under the same figure name,
    // inside this group box.
    g->findChild<QLabel*>(figureName(Figure::TotalProfit))->setToolTip("总盈亏");
    g->findChild<QLabel*>(figureName(Figure::OpeningEquity))->setToolTip("期初权益");
    // The tips name what the labels show, crosswise to their object names (see Figure).
    g->findChild<QLabel*>(figureName(Figure::RiskMargin))->setToolTip("风险保证金");
    g->findChild<QLabel*>(figureName(Figure::RiskRate))->setToolTip("风险率");
}

// Ends at x 596, the right edge of the figure column; the splitter starts at x 600.
void buildPointValueBox(QWidget* page) {
    auto* g = addGroupBox(page, "GroupBox15", {438, 3, 158, 63});
    addFigures(g, {
                      {"Label6", "每点价值:", {19, 8}, Figure::PointValue, {79, 9}},
                      {"Label18", "归零点位:", {19, 26}, Figure::ZeroLevel, {79, 26}},
                      {"Label38", "今日总收入:", {7, 44}, Figure::TodayIncome, {79, 43}},
                  });
}

void buildCountsBox(QWidget* page) {
    auto* g = addGroupBox(page, "GroupBox23", {396, 72, 200, 92});
    addFigures(g, {
                      {"Label5", "在线:", {27, 16}, Figure::Online, {59, 16}},
                      {"Label30", "做单人数:", {102, 16}, Figure::Traders, {162, 16}},
                      {"Label2", "共开户:", {15, 35}, Figure::AccountsTotal, {59, 35}},
                      {"Label34", "月开户:", {114, 35}, Figure::AccountsThisMonth, {162, 35}},
                      {"Label3", "今开户:", {15, 54}, Figure::AccountsToday, {59, 54}},
                      {"Label4", "有资金:", {114, 54}, Figure::FundedAccounts, {162, 54}},
                  });
}

// Two figure pairs carry their captions as figures of their own, LargeFundsPeopleCaption and
// LargeFundsFundsCaption, so their caption text is set through the figure names like any value.
void buildFundsBox(QWidget* page) {
    auto* g = addGroupBox(page, "GroupBox13", {2, 166, 593, 166});
    addFigures(g,
               {
                   {"Label46", "客户总资金:", {16, 7}, Figure::CustomerFunds, {86, 7}},
                   {"Label24", "今日净入金:", {16, 29}, Figure::TodayNetDeposit, {86, 29}},
                   {"Label26", "今日已用金:", {16, 53}, Figure::TodayUsedFunds, {86, 53}},
                   {"Label28", "今日可用金:", {16, 78}, Figure::TodayFreeFunds, {86, 78}},
                   {"Label50", "在线资金:", {28, 99}, Figure::OnlineFunds, {86, 99}},
                   {"Label52", "在线持仓占比:", {4, 120}, Figure::OnlinePositionShare, {86, 121}},
                   {"Label27", "本月手续费:", {148, 7}, Figure::MonthFees, {218, 7}},
                   {"Label37", "本月业绩:", {160, 29}, Figure::MonthPerformance, {218, 29}},
                   {"Label33", "今日手续费:", {149, 53}, Figure::TodayFees, {218, 53}},
                   {"Label36", "今日业绩:", {160, 78}, Figure::TodayPerformance, {218, 78}},
                   {"Label32", "持仓占比:", {160, 99}, Figure::PositionShare, {218, 99}},
                   {"Label51", "本月总盈亏:", {286, 7}, Figure::MonthProfit, {354, 7}},
                   {"Label39", "本月总收入:", {286, 29}, Figure::MonthIncome, {354, 29}},
                   {nullptr, nullptr, {}, Figure::LargeFundsPeopleCaption, {433, 7}},
                   {nullptr, nullptr, {}, Figure::LargeFundsPeople, {500, 7}},
                   {nullptr, nullptr, {}, Figure::LargeFundsFundsCaption, {433, 29}},
                   {nullptr, nullptr, {}, Figure::LargeFundsFunds, {500, 29}},
               });
    // The totals strip sits inside the funds box along its bottom edge, from y 141 to 166 of a box
    // 166 high.
    auto* totals = addGroupBox(g, "GroupBox6", {1, 141, 591, 25});
    addFigures(totals, {
                           {nullptr, nullptr, {}, Figure::Deposits, {18, 7}},
                           {nullptr, nullptr, {}, Figure::Withdrawals, {213, 7}},
                           {nullptr, nullptr, {}, Figure::TransferBalance, {383, 7}},
                       });
}

// The boxes have no fixed name of their own beyond their object names. The list inside each one
// takes its name from the control namespace.
void buildListBoxes(QWidget* page) {
    // Given to anchor as the reference size, the same page design size that the splitter and the
    // login bar use.
    const QSize design{kPageWidth, kPageHeight};
    addListView(addGroupBox(page, "GroupBox14", {2, 67, 391, 97}, "持仓汇总"),
                control::kPositionSummaryList);
    addListView(addGroupBox(page, "GroupBox17", {2, 332, 439, 229}, "持仓明细"),
                control::kPositionDetailsList);
    addListView(addGroupBox(page, "GroupBox18", {437, 332, 157, 229}, "在线监控"),
                control::kOnlineList);
    auto* funds = addGroupBox(page, "GroupBox2", {3, 565, 439, 164}, "客户资金统计");
    addListView(funds, control::kCustomerFundsList);
    // The two lowest boxes are anchored at the bottom as well as the top, so they follow the
    // bottom edge of the page as the other edges move with it.
    anchor(funds, design, AnchorLeft | AnchorTop | AnchorBottom);
    auto* moves = addGroupBox(page, "GroupBox20", {440, 567, 156, 162}, "出入金统计");
    addListView(moves, control::kTransfersList);
    anchor(moves, design, AnchorLeft | AnchorTop | AnchorBottom);
}

// One pane of the split area: a captioned frame filled by the panel that hosts a quote
// program's window, with the button that opens the program.
QGroupBox* addQuotePane(const char* box, int paneHeight, const char* panel, const char* button,
                        const QRect& buttonAt, const QString& buttonText) {
    // Created with no parent: QSplitter::addWidget in buildSplitArea reparents the box into the
    // splitter.
    auto* g = addGroupBox(nullptr, box, {0, 0, 750, paneHeight}, "可以引入其他的行情软件");
    auto* p = new QWidget(g);
    p->setObjectName(panel);
    fillWithMargins(p, {2, 15, 2, 2});
    addButton(p, button, buttonAt, buttonText);
    return g;
}

// The splitter fills the rest of the page to the right of the figure column: x 600 plus width 750
// reaches 1350, and its height is the full 730.
void buildSplitArea(QWidget* page) {
    auto* split = new QSplitter(Qt::Vertical, page);
    split->setObjectName(control::kQuoteSplitter);
    split->setGeometry(600, 0, 750, 730);
    split->setHandleWidth(7);
    // A pane dragged past its minimum collapses to zero height instead of stopping.
    split->setChildrenCollapsible(true);
    // The two panes differ only in their names, height, button place and button text.
    split->addWidget(addQuotePane("GroupBox10", 293, control::kQuoteProgram1Panel,
                                  control::kEmbedQuoteProgram1Button, {200, 69, 393, 89},
                                  "打开行情软件1"));
    split->addWidget(addQuotePane("GroupBox11", 430, control::kQuoteProgram2Panel,
                                  control::kEmbedQuoteProgram2Button, {208, 77, 393, 89},
                                  "打开行情软件2"));
    // Bar 293 pixels from the top (40 %), 7 pixels thick.
    split->setSizes({293, 430});
    // Anchored on all four sides, so both panes grow and shrink with the page while the bar keeps
    // the share set above.
    anchor(split, {kPageWidth, kPageHeight}, AnchorLeft | AnchorTop | AnchorRight | AnchorBottom);
}

}  // namespace

// The order sets the order of the children on the page. The splitter is built last, after every
// box to its left.
void buildMonitorPage(QWidget* page) {
    buildQuoteBox(page);
    buildProfitBox(page);
    buildPointValueBox(page);
    buildCountsBox(page);
    buildFundsBox(page);
    buildListBoxes(page);
    buildSplitArea(page);
}

}  // namespace vantrell
