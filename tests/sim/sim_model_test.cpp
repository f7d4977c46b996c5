/*
 * Tests the simulated back office at two levels. First, the model and page renderers are called
 * directly with a frozen clock. Second, the running server is driven through SimFixture: scripted
 * events are posted to /sim/event and read back on the task pages and /sim/state. The model tests
 * check that each of six seeds yields every alarm case, that derived funds agree with positions,
 * and that seed and time alone fix the pages. They also check that churn changes the pages and
 * that the report range and the shares behave as set.
 */
#include "sim_model.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"
#include "ip_places.h"
#include "pages.h"
#include "sim_figures.h"
#include "sim_fixture.h"
#include "sim_totals.h"

namespace vantrell::sim {
namespace {

// All model tests but the report one freeze the clock at this moment. The "today" and "month"
// totals are counted against it.
const LocalDateTime kNow{2024, 5, 15, 10, 30, 0, 0};

// Every seed must give the monitor all its cases to show: shared and exempt addresses, the
// watched place, big positions, large and failed transfers, openings today, this month and before.
TEST(SimModelTest, EverySeedExercisesEveryAlarmCase) {
    for (std::uint64_t seed : {1, 2, 3, 7, 42, 1234}) {
        SCOPED_TRACE(seed);
        SimClock clock;
        clock.freezeAt(kNow);
        // With a customer count of 0 given, the snapshot must still hold between 50 and 300
        // customers.
        SimModel model({seed, 0}, clock);
        const SimState s = model.snapshot();
        EXPECT_GE(s.customers.size(), 50u);
        EXPECT_LE(s.customers.size(), 300u);

        const auto totals = stateTotals(s, kNow);
        EXPECT_GE(totals["online"]["mobile"].get<int>(), 2);
        EXPECT_GE(totals["online"]["taian"].get<int>(), 1);
        EXPECT_GE(totals["online"]["sharedCustomers"].get<int>(), 5) << "a pair and a triple";
        EXPECT_GE(totals["positions"]["aboveTenLots"].get<int>(), 1);
        EXPECT_GE(totals["accounts"]["today"].get<int>(), 1);
        // Today's openings must be fewer than the month's, and the month's fewer than all
        // customers. This means openings today, earlier this month and before the month all occur.
        EXPECT_GT(totals["accounts"]["month"].get<int>(), totals["accounts"]["today"].get<int>());
        EXPECT_LT(totals["accounts"]["month"].get<int>(), static_cast<int>(s.customers.size()));
        EXPECT_GT(totals["report"]["rows"].get<int>(), 0);

        std::set<int> sizes;
        for (const auto& p : s.positions) sizes.insert(p.size);
        // Exactly the contract sizes 1, 15 and 50 must occur, no more and no fewer.
        EXPECT_EQ(sizes, (std::set<int>{1, 15, 50}));
        bool large = false, failed = false;
        for (const auto& t : s.transfers) {
            large = large || t.amount > 10000;
            failed = failed || t.failed;
        }
        EXPECT_TRUE(large);
        EXPECT_TRUE(failed);
    }
}

TEST(SimModelTest, FundsAddUpToTheEquityShown) {
    SimClock clock;
    clock.freezeAt(kNow);
    SimModel model({7, 60}, clock);
    const SimState s = model.snapshot();
    const auto f = customerFigures(s);
    for (std::size_t i = 0; i < s.customers.size(); ++i) {
        const auto& c = s.customers[i];
        double hold = 0;
        for (const auto& p : s.positions) {
            // The expected figures are rebuilt independently of customerFigures, from the
            // positions whose customer index is i and from the customer's own fields. The 1e-6
            // tolerance absorbs floating-point rounding.
            if (p.customer == i) hold += floatingPl(p, s.price);
        }
        EXPECT_NEAR(f[i].holdPl, hold, 1e-6);
        EXPECT_NEAR(f[i].equity, c.opening + c.fundio + c.closedPl + hold - c.fee, 1e-6);
        EXPECT_NEAR(f[i].available, f[i].equity - f[i].margin, 1e-6);
    }
    // The summary's net lots are the positions' lots.
    int net50 = 0;
    // Buys add lots and sells subtract them, counting only size-50 positions. For example, a 3-lot
    // buy and a 5-lot sell give -2, which must equal buyQty - sellQty in the size-50 summary.
    for (const auto& p : s.positions) net50 += p.size == 50 ? (p.buy ? p.qty : -p.qty) : 0;
    for (const auto& cs : contractSummaries(s)) {
        if (cs.size == 50) {
            EXPECT_EQ(cs.buyQty - cs.sellQty, net50);
        }
    }
}

TEST(SimModelTest, SameSeedAndTimeGiveTheSamePages) {
    SimClock clock;
    clock.freezeAt(kNow);
    const SimState a = SimModel({7, 0}, clock).snapshot();
    const SimState b = SimModel({7, 0}, clock).snapshot();
    const SimState c = SimModel({8, 0}, clock).snapshot();
    EXPECT_EQ(renderFunds(a, 1000), renderFunds(b, 1000));
    EXPECT_EQ(renderOnline(a, 200), renderOnline(b, 200));
    EXPECT_EQ(renderReport(a, "2024-05-01", "2024-05-15", "2024-05-15", 1000),
              renderReport(b, "2024-05-01", "2024-05-15", "2024-05-15", 1000));
    EXPECT_NE(renderFunds(a, 1000), renderFunds(c, 1000));
}

TEST(SimModelTest, ChurnMovesTheBusinessOn) {
    SimClock clock;
    clock.freezeAt(kNow);
    SimModel model({7, 80}, clock);
    const SimState before = model.snapshot();
    // 300 churn steps run with the clock still frozen. Afterwards the day's high and low must
    // still bracket the current price.
    for (int i = 0; i < 300; ++i) model.churnStep();
    const SimState after = model.snapshot();
    EXPECT_NE(renderOnline(before, 200), renderOnline(after, 200));
    EXPECT_NE(renderPositions(before, 200), renderPositions(after, 200));
    EXPECT_GT(after.transfers.size(), before.transfers.size());
    EXPECT_GE(after.high, after.price);
    EXPECT_LE(after.low, after.price);
}

TEST(SimModelTest, ReportCoversClearedDaysOfTheMonthOnly) {
    SimClock clock;
    // On the first of the month nothing of May is cleared yet. The second query reaches back into
    // April.
    clock.freezeAt(LocalDateTime{2024, 5, 1, 9, 0, 0, 0});
    const SimState s = SimModel({7, 60}, clock).snapshot();
    EXPECT_TRUE(reportRows(s, "2024-05-01", "2024-05-01", "2024-05-01").empty())
        << "on the first day nothing of the month is cleared yet";
    const auto rows = reportRows(s, "2024-04-28", "2024-05-01", "2024-05-01");
    ASSERT_FALSE(rows.empty());
    // Dates in YYYY-MM-DD form order as strings the same way they order as dates. That lets every
    // returned row be checked as earlier than the 1st.
    for (const auto& r : rows) EXPECT_LT(r.date, "2024-05-01");
}

// A large member unit: the shares given set how many customers are on line and hold positions.
TEST(SimModelTest, SharesShapeALargeMemberUnit) {
    SimClock clock;
    clock.freezeAt(kNow);
    const SimState s = SimModel({3, 20000, 0.25, 0.25}, clock).snapshot();
    ASSERT_EQ(s.customers.size(), 20000u);
    std::size_t withMoney = 0, online = 0;
    for (const auto& c : s.customers) {
        withMoney += c.opening > 0;
        online += c.online;
    }
    // The online share is measured against customers with an opening balance, not against all
    // 20000. With 0.25, it must land within 2 points of 25%.
    EXPECT_NEAR(static_cast<double>(online) / withMoney, 0.25, 0.02);
    // One to three positions for a quarter: about one position for every second customer.
    EXPECT_NEAR(static_cast<double>(s.positions.size()) / withMoney, 0.5, 0.05);
}

TEST(SimModelTest, IpLocationsAreStablePerAddress) {
    EXPECT_EQ(ipLocation("60.216.3.4"), "山东省泰安市 联通");
    // The same address must give the same text on each call. Over 50 draws from seed 5, the public
    // generator must never land in "泰安" and the other generator must always land there.
    EXPECT_EQ(ipLocation("222.44.188.171"), ipLocation("222.44.188.171"));
    SimRandom rng(5);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(ipLocation(randomPublicIp(rng)).find("泰安"), std::string::npos);
        EXPECT_NE(ipLocation(randomTaianIp(rng)).find("泰安"), std::string::npos);
    }
}

using SimEventTest = SimFixture;

TEST_F(SimEventTest, ScriptedEventsChangeThePages) {
    const std::string cookie = signIn();
    const std::string aid = sessionId(cookie);
    // Finds the task's request template, fills in the session id and posts it with the cookie.
    // JSON replies are returned as they are, while HTML pages are converted from GB18030 so the
    // UTF-8 literals below can be found. An unknown task gives an empty string.
    const auto page = [&](int task) {
        for (const auto& t : taskRequests()) {
            if (t.task != task) continue;
            auto res = post(withAid(t.target, aid), withAid(t.body, aid), cookie);
            EXPECT_TRUE(res);
            return t.json ? res->body : gb18030ToUtf8(res->body);
        }
        return std::string();
    };

    auto login =
        control("/sim/event",
                R"({"event":"login","name":"测试客户","traderid":"163999001","ip":"60.216.8.8"})");
    EXPECT_NE(login["location"].get<std::string>().find("泰安"), std::string::npos);
    auto online = nlohmann::json::parse(page(0));
    EXPECT_EQ(online["data"][0]["traderid"], "163999001") << "the newest login comes first";
    EXPECT_EQ(online["data"][0]["traderip"], "60.216.8.8");
    EXPECT_NE(page(20).find("recordKey=\"163999001\""), std::string::npos) << "a new account";

    // Returns the netqty of the task 1 row with a matching id, parsed from its string field. It
    // returns 0 when no row matches.
    const auto summaryNet = [&](const std::string& id) {
        for (const auto& row : nlohmann::json::parse(page(1))) {
            if (row["id"] == id) return std::stoi(row["netqty"].get<std::string>());
        }
        return 0;
    };
    const int netBefore = summaryNet("现货白银15kg");
    auto position =
        control("/sim/event",
                R"({"event":"position","traderid":"163999001","qty":12,"size":15,"dir":"卖"})");
    auto positions = nlohmann::json::parse(page(6));
    EXPECT_EQ(positions["data"][0]["id"], position["id"]);
    EXPECT_EQ(positions["data"][0]["holdqty"], 12);
    EXPECT_EQ(positions["data"][0]["bsFlag"], "卖");
    // A 12-lot sell at size 15 must lower the summary's net by 12.
    EXPECT_EQ(summaryNet("现货白银15kg"), netBefore - 12);

    auto deposit = control(
        "/sim/event",
        R"({"event":"transfer","name":"测试客户","amount":20000,"type":"入金","status":"成功"})");
    auto failed = control(
        "/sim/event",
        R"({"event":"transfer","name":"测试客户","amount":5000,"type":"出金","status":"失败"})");
    const std::string transfers = page(23);
    // The failed withdrawal was sent second, so on a newest-first page it must appear before the
    // deposit.
    const auto first = transfers.find(failed["key"].get<std::string>());
    const auto second = transfers.find(deposit["key"].get<std::string>());
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second) << "newest first";
    EXPECT_NE(transfers.find("失败", first), std::string::npos);

    control("/sim/event", R"({"event":"price","price":3999})");
    const std::string quote = page(22);
    EXPECT_NE(quote.find(">3999.00</font>"), std::string::npos);
    auto state = nlohmann::json::parse(get("/sim/state")->body);
    EXPECT_EQ(state["quote"]["sell"], "3999.00");
    EXPECT_EQ(state["quote"]["high"].get<std::string>() >= "3999.00", true);

    control("/sim/event", R"({"event":"logout","traderid":"163999001"})");
    EXPECT_EQ(page(0).find("163999001"), std::string::npos);

    // A position event with size 20 and no qty or dir must be refused with status 400.
    auto bad =
        client->Post("/sim/event", R"({"event":"position","traderid":"163999001","size":20})",
                     "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

TEST_F(SimEventTest, TimeCanBeSteppedAndANewDayStartsFresh) {
    auto state = nlohmann::json::parse(get("/sim/state")->body);
    // The fixture's still world starts frozen at the stillOptions moment.
    EXPECT_EQ(state["time"], "2024-05-15 10:30:00");
    EXPECT_TRUE(state["frozen"].get<bool>());
    EXPECT_GT(state["transfers"]["today"].get<int>(), 0);
    // Stepping 86400 seconds moves the frozen clock exactly one day. On the new date, today's
    // transfer count and the first funds total must both be back at zero.
    control("/sim/event", R"({"event":"step","seconds":86400})");
    state = nlohmann::json::parse(get("/sim/state")->body);
    EXPECT_EQ(state["time"], "2024-05-16 10:30:00");
    EXPECT_EQ(state["transfers"]["today"], 0);
    EXPECT_EQ(state["funds"]["totals"][0], 0.0) << "no deposits yet on the new day";
}

}  // namespace
}  // namespace vantrell::sim
