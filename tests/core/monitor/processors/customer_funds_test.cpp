/*
 * Tests processCustomerFunds, which takes a task-10 answer of customer rows plus 13 totals and
 * updates the customer-funds list view, the figure labels and the profit alarm in a ProcessorRig.
 * The Funds fixture builds each answer from customer() rows and runs it against the same rig, so a
 * test can fill the list with one run and then check how a later run updates it. keys() reads the
 * customer numbers back in list order; the tests use it to check ordering, filtering and
 * renumbering. The remaining tests trace the totals into labels, including the month labels that
 * add today to the stored month history.
 */
#include "core/monitor/processors/customer_funds.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/decimal_comma_locale.h"
#include "support/processor_rig.h"

namespace vantrell {
namespace {

// Name of the list view the processor fills; keys() and the tests read its rows.
constexpr const char* kList = "ListView_kehuzijinchaxun";

// One customer row of a task-10 answer.
std::vector<std::string> customer(const std::string& key, const std::string& equity,
                                  const std::string& holding = "0",
                                  const std::string& current = "0") {
    // Thirteen sub-items. The key goes to sub-item 12 as the customer number and, prefixed, to
    // sub-item 0. Equity is sub-item 9, holding is sub-item 5 (the value the profit alarm compares
    // with its threshold) and current is sub-item 3 (the refresh sort key). The other cells are
    // fixed values the tests never vary.
    return {"名" + key, "1000", "0",    current, "0",    holding, "0",
            "0",        "0",    equity, "低",    "一部", key};
}

CustomerFundsResult answer(std::vector<std::vector<std::string>> rows,
                           std::vector<double> totals = {}) {
    CustomerFundsResult d;
    d.rows = std::move(rows);
    // An empty totals vector, including one passed explicitly, becomes 13 zeros, so tests that
    // only care about rows need not spell out every total.
    d.totals = totals.empty() ? std::vector<double>(13, 0.0) : std::move(totals);
    return d;
}

class Funds : public ::testing::Test {
  protected:
    void run(std::vector<std::vector<std::string>> rows, std::vector<double> totals = {}) {
        auto d = answer(std::move(rows), std::move(totals));
        processCustomerFunds(e.env, d);
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> r;
        // .at(12) throws if a row has fewer than 13 sub-items rather than reading past its end.
        for (const auto& row : e.model.list(kList).rows) r.push_back(row.subItems.at(12));
        return r;
    }
    const std::string& text(Figure figure) const { return e.model.text(figure); }

    testing::ProcessorRig e;
};

TEST_F(Funds, AnswerWithoutRowsChangesNothing) {
    // The first run fills the list and labels from totals of 7. The snapshot taken after it must
    // survive the second run, which has no rows but different totals: rows and every figure label
    // stay as they were, so the totals of a row-less answer are not applied either.
    run({customer("A", "100")}, std::vector<double>(13, 7.0));
    const auto rows = e.model.list(kList).rows;
    const auto labels = e.model.labels();
    run({}, std::vector<double>(13, 99.0));
    EXPECT_EQ(e.model.list(kList).rows, rows);
    for (const auto& f : figureTable())
        EXPECT_EQ(e.model.text(f.id), labels[static_cast<std::size_t>(f.id)].text) << f.name;
}

// Equity "0" keeps a customer out, and the second run shows that a customer already listed is
// dropped once its equity falls to 0.
TEST_F(Funds, OnlyPositiveEquityIsListed) {
    run({customer("A", "0"), customer("B", "100")});
    EXPECT_EQ(keys(), (std::vector<std::string>{"B"}));
    run({customer("A", "100"), customer("B", "0")});
    EXPECT_EQ(keys(), (std::vector<std::string>{"A"}));
}

// With every current profit 0 the refresh sort keeps this order. A, already listed, stays first,
// and the new N1 and N2 follow in answer order, numbered on so that the last caption is 3.
TEST_F(Funds, NewCustomersAppendAfterListedOnesAndAreNumbered) {
    run({customer("A", "100")});
    run({customer("N1", "100"), customer("A", "100"), customer("N2", "100")});
    EXPECT_EQ(keys(), (std::vector<std::string>{"A", "N1", "N2"}));
    EXPECT_EQ(e.model.list(kList).rows.back().caption, "3");
}

TEST_F(Funds, EveryRowWithTheCustomerNumberIsUpdated) {
    auto& rows = e.model.list(kList).rows;
    // Rows are planted directly so that customer A appears twice. Both A rows take the new equity
    // 500 in sub-item 9 and the count stays 3, so duplicate rows are neither merged nor added
    // again.
    rows = {{"1", customer("A", "1")}, {"2", customer("B", "1")}, {"3", customer("A", "1")}};
    run({customer("A", "500"), customer("B", "1")});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].subItems[9], "500");
    EXPECT_EQ(rows[1].subItems[9], "1");
    EXPECT_EQ(rows[2].subItems[9], "500");
}

TEST_F(Funds, RefreshSortsByCurrentProfitDescendingAndRenumbers) {
    // "1,050" has its comma read as a thousands separator, giving 1050, so B (1050) sorts above A
    // (5) and C (-3); captions are rewritten 1 to 3 in the new order.
    run({customer("A", "1", "0", "5"), customer("B", "1", "0", "1,050"),
         customer("C", "1", "0", "-3")});
    EXPECT_EQ(keys(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(e.model.list(kList).rows[0].caption, "1");
    EXPECT_EQ(e.model.list(kList).rows[2].caption, "3");
}

// Each field sets up or checks one run. box is the customer-funds alarm switch, threshold is the
// raw setting text, sounds is the number of sounds expected, throws says whether the run ends in
// std::invalid_argument, and rowsAfter is the list size afterwards.
struct ProfitCase {
    const char* what;
    bool listedBefore;  // a customer X (no profit) is listed before the poll
    std::vector<std::vector<std::string>> rows;
    bool box;
    const char* threshold;
    std::size_t sounds;
    bool throws;
    std::size_t rowsAfter;
};

// ctest lists parameterised cases by this text.
void PrintTo(const ProfitCase& c, std::ostream* os) { *os << c.what; }

class ProfitAlarm : public Funds, public ::testing::WithParamInterface<ProfitCase> {};

TEST_P(ProfitAlarm, SoundsForCustomersEnteringTheList) {
    const auto& c = GetParam();
    // Listing X first makes the checked run an update of a filled list rather than the start.
    if (c.listedBefore) run({customer("X", "100")});
    e.settings.setAlarmOn(AlarmSwitch::CustomerFunds, c.box);
    e.settings.set("kehuzijinyujing", c.threshold);
    if (c.throws)
        EXPECT_THROW(run(c.rows), std::invalid_argument) << c.what;
    else
        EXPECT_NO_THROW(run(c.rows)) << c.what;
    EXPECT_EQ(e.sound.played().size(), c.sounds) << c.what;
    for (const auto& s : e.sound.played()) EXPECT_EQ(s, "sound\\kehuzijin.wav");
    EXPECT_EQ(e.model.list(kList).rows.size(), c.rowsAfter) << c.what;
}

// On an empty list, any number of customers above the threshold make one sound, and a value equal
// to it does not count as above. Once the list is filled, each newly listed customer above it
// sounds, while a listed one whose value rises stays quiet. The threshold text is parsed only
// while the box is ticked. With "abc" the first check throws after the first row was already
// added, so one row remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfitAlarm,
    ::testing::Values(
        ProfitCase{.what = "start: two above the threshold give one sound",
                   .listedBefore = false,
                   .rows = {customer("A", "1", "20000"), customer("B", "1", "30000")},
                   .box = true,
                   .threshold = "10000",
                   .sounds = 1,
                   .throws = false,
                   .rowsAfter = 2},
        ProfitCase{.what = "start: equal to the threshold gives none",
                   .listedBefore = false,
                   .rows = {customer("A", "1", "10000")},
                   .box = true,
                   .threshold = "10000",
                   .sounds = 0,
                   .throws = false,
                   .rowsAfter = 1},
        ProfitCase{.what = "later: each new customer above sounds",
                   .listedBefore = true,
                   .rows = {customer("X", "100"), customer("A", "1", "20000"),
                            customer("B", "1", "30000")},
                   .box = true,
                   .threshold = "10000",
                   .sounds = 2,
                   .throws = false,
                   .rowsAfter = 3},
        ProfitCase{.what = "later: a listed customer rising above is quiet",
                   .listedBefore = true,
                   .rows = {customer("X", "100", "50000")},
                   .box = true,
                   .threshold = "10000",
                   .sounds = 0,
                   .throws = false,
                   .rowsAfter = 1},
        ProfitCase{.what = "box cleared: a threshold that is no number is never read",
                   .listedBefore = false,
                   .rows = {customer("A", "1", "20000")},
                   .box = false,
                   .threshold = "abc",
                   .sounds = 0,
                   .throws = false,
                   .rowsAfter = 1},
        ProfitCase{.what = "box ticked: a threshold that is no number stops at the first check",
                   .listedBefore = false,
                   .rows = {customer("A", "1", "20000"), customer("B", "1", "30000")},
                   .box = true,
                   .threshold = "abc",
                   .sounds = 0,
                   .throws = true,
                   .rowsAfter = 1}),
    testing::NameByWhat{});

// 1500.7 shows as 1500 and -250.9 as -250, so whole yuan are cut toward zero. PositionShare is
// t1/t7 = 2000/10000 = 20.00%, and OnlinePositionShare is t1/t8 = 2000/5000 = 40.00%. t9 0.5 and
// t10 -0.5 are the customers' side, so the member's closed and floating profits are -0.5 and 0.5.
// Their sum 0 gives TotalProfit 0, and TodayIncome is today's performance 66 plus that 0.
TEST_F(Funds, FigureLabelsAreWholeYuanWithUnits) {
    //           t0      t1    t2      t3 t4   t5 t6 t7     t8    t9   t10   t11 t12
    run({customer("A", "1")},
        {1500.7, 2000, -250.9, 3, 100, 0, 4, 10000, 5000, 0.5, -0.5, 2, 450000.5});
    EXPECT_EQ(text(Figure::OnlineFunds), "5000元");
    EXPECT_EQ(text(Figure::TodayNetDeposit), "1500元");
    EXPECT_EQ(text(Figure::TodayUsedFunds), "2000元");
    EXPECT_EQ(text(Figure::TodayFreeFunds), "-250元");
    EXPECT_EQ(text(Figure::Traders), "3人");
    EXPECT_EQ(text(Figure::TodayFees), "100元");
    EXPECT_EQ(text(Figure::TodayPerformance), "66元");  // 66.66 cut, not rounded
    EXPECT_EQ(text(Figure::FundedAccounts), "4人");
    EXPECT_EQ(text(Figure::CustomerFunds), "10000元");
    EXPECT_EQ(text(Figure::PositionShare), "20.00%");
    EXPECT_EQ(text(Figure::OnlinePositionShare), "40.00%");
    EXPECT_EQ(text(Figure::LargeFundsPeople), "2人");
    EXPECT_EQ(text(Figure::LargeFundsFunds), "450000元");
    // Member's closed P&L -0.5 reads 平-0 in green; a total of exactly 0 is red.
    EXPECT_EQ(text(Figure::ClosedProfit), "平-0");
    EXPECT_EQ(e.model.label(Figure::ClosedProfit).color, colors::green);
    EXPECT_EQ(text(Figure::FloatingProfit), "持0");
    EXPECT_EQ(e.model.label(Figure::FloatingProfit).color, colors::red);
    EXPECT_EQ(text(Figure::TotalProfit), "0");
    EXPECT_EQ(e.model.label(Figure::TotalProfit).color, colors::red);
    EXPECT_EQ(text(Figure::TodayIncome), "66元");
    EXPECT_EQ(e.model.label(Figure::TodayIncome).color, colors::red);
}

// With t1, t7 and t8 all 0, both share ratios show "--" instead of dividing by zero. The member's
// -100 makes TotalProfit and TodayIncome (performance 0 plus -100) negative and green.
TEST_F(Funds, NegativeTotalIsGreenAndZeroDenominatorsKeepTheRatios) {
    std::vector<double> t(13, 0.0);
    t[9] = 100;  // customers' closed profit: the member lost 100
    run({customer("A", "1")}, t);
    EXPECT_EQ(text(Figure::TotalProfit), "-100");
    EXPECT_EQ(e.model.label(Figure::TotalProfit).color, colors::green);
    EXPECT_EQ(text(Figure::TodayIncome), "-100元");
    EXPECT_EQ(e.model.label(Figure::TodayIncome).color, colors::green);
    EXPECT_EQ(text(Figure::PositionShare), "--");
    EXPECT_EQ(text(Figure::OnlinePositionShare), "--");
}

// Without setMonthHistory the four month labels show "--", and the run still succeeds.
TEST_F(Funds, MonthLabelsWaitForTheHistory) {
    std::vector<double> t(13, 0.0);
    t[4] = 100;
    EXPECT_NO_THROW(run({customer("A", "1")}, t));
    for (const Figure f :
         {Figure::MonthFees, Figure::MonthPerformance, Figure::MonthProfit, Figure::MonthIncome})
        EXPECT_EQ(text(f), "--") << figureName(f);
}

TEST_F(Funds, MonthLabelsAddTodayToTheHistory) {
    // History fees are 200 and history profit is 1000. MonthFees 300 is 200 plus today's 100.
    // MonthPerformance comes from those 300 as 199.98 and is rounded, whereas today's 66.66 is
    // cut. MonthProfit is 1000 plus the member's today of -100 - 50, giving 850, and MonthIncome
    // is 850 + 200 = 1050.
    e.model.setMonthHistory(200, 1000);
    std::vector<double> t(13, 0.0);
    t[4] = 100;
    t[9] = 100;
    t[10] = 50;
    run({customer("A", "1")}, t);
    EXPECT_EQ(text(Figure::TodayPerformance), "66元");
    EXPECT_EQ(text(Figure::MonthFees), "300元");
    EXPECT_EQ(text(Figure::MonthPerformance), "200元");  // 199.98 rounded
    EXPECT_EQ(text(Figure::MonthProfit), "850元");
    EXPECT_EQ(text(Figure::MonthIncome), "1050元");
}

// The desktop application runs under the user's number format; the figures keep "." all
// the same, and the month labels still read back what today's labels wrote.
TEST_F(Funds, FiguresIgnoreADecimalCommaLocale) {
    const testing::DecimalCommaLocale locale;
    // When the rig cannot switch to a decimal-comma locale, the test ends here and passes without
    // checking.
    if (!locale.active()) return;
    // MonthFees 300 is 200.5 + 100 cut to whole yuan, and MonthPerformance 200 comes from those
    // fees. OnlinePositionShare 2000/3000 shows 66.67% with a point, although the locale writes a
    // comma.
    e.model.setMonthHistory(200.5, 1000);
    //           t0   t1    t2 t3 t4   t5 t6 t7     t8    t9   t10 t11 t12
    run({customer("A", "1")}, {0, 2000, 0, 0, 100, 0, 0, 10000, 3000, 100, 50, 0, 0});
    EXPECT_EQ(text(Figure::TodayPerformance), "66元");
    EXPECT_EQ(text(Figure::PositionShare), "20.00%");
    EXPECT_EQ(text(Figure::OnlinePositionShare), "66.67%");
    EXPECT_EQ(text(Figure::MonthFees), "300元");
    EXPECT_EQ(text(Figure::MonthPerformance), "200元");
    EXPECT_EQ(text(Figure::MonthProfit), "850元");
    EXPECT_EQ(text(Figure::MonthIncome), "1050元");
}

TEST_F(Funds, EquityThatIsNoNumberStopsThePoll) {
    // The bad equity throws before any label is written, so CustomerFunds keeps "--".
    EXPECT_THROW(run({customer("A", "abc")}), std::invalid_argument);
    EXPECT_EQ(text(Figure::CustomerFunds), "--");
}

}  // namespace
}  // namespace vantrell
