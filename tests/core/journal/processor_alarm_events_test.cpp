#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/monitor/processors/customer_funds.h"
#include "core/monitor/processors/online.h"
#include "core/monitor/processors/position_details.h"
#include "core/monitor/processors/position_summary.h"
#include "core/monitor/processors/transfers.h"
#include "core/silence/silence_book.h"
#include "support/case_name.h"
#include "support/journal_test_util.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

struct Expected {
    std::string kind, text, customer;
    bool operator==(const Expected&) const = default;
};
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.kind << " | " << e.text << " | " << e.customer;
}

// The processors on one rig whose alarms go to a recording sink.
struct Rig {
    explicit Rig(const AlarmSilences& silences = AlarmSilences::none()) : silences(silences) {
        p.model.setText(Figure::Price, "3790");
        p.model.setText(Figure::TotalProfit, "-30000");
        p.model.setText(Figure::TodayPerformance, "1200");
        p.model.setText(Figure::PointValue, "900");
        p.ip.places = {{"3.3.3.3", "北京市"}, {"1.1.1.5", "山东省泰安市"}};
    }
    ProcessorRig p;
    RecordingAlarmSink sink;
    const AlarmSilences& silences;
    MonitorEnv env{p.model, p.settings, p.sound, p.sms, p.logger, p.ip, sink, silences};
};

OnlineResult online(const std::vector<std::vector<std::string>>& cs) {
    auto arr = nlohmann::json::array();
    for (const auto& c : cs)
        arr.push_back({{"traderid", c[0]}, {"tradername", c[1]}, {"traderip", c[2]}});
    return {arr};
}

// A customer-funds row: name, the holding's profit in place 5, the equity in 9, the key in 12.
std::vector<std::string> funds(const std::string& key, const std::string& profit) {
    return {"名" + key, "1000", "0", "0", "0", profit, "0", "0", "0", "5000", "低", "一部", key};
}

CustomerFundsResult fundsAnswer(std::vector<std::vector<std::string>> rows) {
    return {std::move(rows), std::vector<double>(13, 0.0)};
}

PositionDetailsResult position(const std::string& id, const std::string& name,
                               const std::string& qty) {
    return {nlohmann::json::array({{{"id", id},
                                    {"customname", name},
                                    {"commodityname", "现货白银50kg"},
                                    {"holdqty", qty},
                                    {"bsFlag", "买"},
                                    {"holdprice", "3895.50"},
                                    {"stoplossprice", "0"},
                                    {"stopprofitprice", "0"},
                                    {"floatingloss", "0"},
                                    {"organizationname", "一部"}}})};
}

PositionSummaryResult summary(int size, const std::string& net) {
    return {nlohmann::json::array({{{"id", "现货白银" + std::to_string(size) + "kg"},
                                    {"envenpricebuy", "3895"},
                                    {"buyqty", "1"},
                                    {"buyloss", "0"},
                                    {"envenpricesell", "3901"},
                                    {"sellqty", "1"},
                                    {"sellloss", "0"},
                                    {"netqty", net},
                                    {"netloss", "0"}}})};
}

TransfersResult transfers(std::vector<std::vector<std::string>> rows) {
    return {std::move(rows), {}};
}
std::vector<std::string> transfer(const std::string& key, const std::string& name,
                                  const std::string& type, const std::string& amount) {
    return {"10:00:00", name, type, amount, "成功", key};
}

struct Case {
    const char* what;
    std::function<void(Rig&)> run;
    std::vector<Expected> events;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ProcessorAlarmEvents : public ::testing::TestWithParam<Case> {};

TEST_P(ProcessorAlarmEvents, EachAlarmIsOneEventWithItsTextAndCustomer) {
    Rig rig;
    GetParam().run(rig);
    std::vector<Expected> got;
    for (const auto& e : rig.sink.events) {
        got.push_back({e.kind, e.text, e.customer});
        EXPECT_FALSE(e.repeating) << e.kind;
        EXPECT_FALSE(e.at.empty()) << e.kind;
    }
    EXPECT_EQ(got, GetParam().events);
}

const Case kCases[] = {
    {"NewLogin",
     [](Rig& r) {
         processOnline(r.env, online({{"x", "老王", "3.3.3.3"}}));
         processOnline(r.env, online({{"x", "老王", "3.3.3.3"}, {"a", "甲", "4.4.4.4"}}));
     },
     {{"loginnew", "新客户登陆:老王[3.3.3.3]", "老王"},
      {"loginnew", "新客户登陆:甲[4.4.4.4]", "甲"}}},
    {"LoginFromTheWatchedPlace",
     [](Rig& r) {
         processOnline(r.env, online({{"x", "老王", "3.3.3.3"}}));
         r.sink.events.clear();
         processOnline(r.env, online({{"x", "老王", "3.3.3.3"}, {"b", "乙", "1.1.1.5"}}));
     },
     {{"loginnew", "新客户登陆:乙[1.1.1.5]", "乙"},
      {"ipyichang", "预警地区客户登陆:乙[1.1.1.5]山东省泰安市", "乙"}}},
    {"LargeFundsCustomerComesOnLine",
     [](Rig& r) {
         processOnline(r.env, online({{"x", "老王", "3.3.3.3"}}));
         r.sink.events.clear();
         ListRow row{"1", std::vector<std::string>(13)};
         row.subItems[9] = "900000";
         row.subItems[12] = "c";
         r.p.model.list("ListView_kehuzijinchaxun").rows.push_back(row);
         processOnline(r.env, online({{"x", "老王", "3.3.3.3"}, {"c", "丙", "5.5.5.5"}}));
     },
     {{"loginnew", "新客户登陆:丙[5.5.5.5]", "丙"},
      {"dazijin", "大资金客户上线:丙[5.5.5.5]", "丙"}}},
    {"CustomerProfitAboveTheLimit",
     [](Rig& r) {
         auto d = fundsAnswer({funds("A", "500")});
         processCustomerFunds(r.env, d);
         d = fundsAnswer({funds("A", "500"), funds("B", "25000")});
         processCustomerFunds(r.env, d);
     },
     {{"kehuzijin", "客户持仓盈亏超过10000元:名B[25000元]", "名B"}}},
    {"BigOrder",
     [](Rig& r) {
         processPositionDetails(r.env, position("p1", "老王", "5"));
         auto both = position("p1", "老王", "5");
         both.positions.push_back(position("p2", "张三", "11").positions[0]);
         processPositionDetails(r.env, both);
     },
     {{"chicang", "有数量超过10的客户张三[买现货白银50kg11]", "张三"}}},
    {"PointValueChange",
     [](Rig& r) { processPositionSummary(r.env, summary(1, "2000")); },
     {{"meidianjiazhi", "每点价值变化为:2000元,盈亏:-30000元,今业绩:1200,点位:3790点", ""}}},
    {"DepositAndWithdrawal",
     [](Rig& r) {
         auto d = transfers({transfer("K0", "张三", "入金", "1")});
         processTransfers(r.env, d);
         d = transfers(
             {transfer("K0", "张三", "入金", "1"), transfer("K1", "张三", "入金", "50000"),
              transfer("K2", "李四", "出金", "20000"), transfer("K3", "王五", "出金", "9000")});
         processTransfers(r.env, d);
     },
     {{"churujin", "张三入金50000元,盈亏:-30000元,今业绩:1200,点位:3790点,每点价值:900元", "张三"},
      {"churujin", "李四出金20000元,盈亏:-30000元,今业绩:1200,点位:3790点,每点价值:900元",
       "李四"}}},
};

INSTANTIATE_TEST_SUITE_P(Processors, ProcessorAlarmEvents, ::testing::ValuesIn(kCases),
                         testing::NameByWhat());

}  // namespace
}  // namespace vantrell::testing

namespace vantrell::testing {
namespace {

// A silence from 2000 to 2100 matching what the case gives.
void silence(SilenceBook& book, long long id, const std::string& customer = {}) {
    SilenceRow s;
    s.id = id;
    s.customer = customer;
    s.startsAt = "2000-01-01 00:00:00";
    s.endsAt = "2100-01-01 00:00:00";
    s.reason = "测试";
    book.replace({s});
}

class SilencedProcessorAlarms : public ::testing::TestWithParam<Case> {};

// Every processor's alarm still reaches the journal, marked, but plays no sound and sends no
// SMS while a silence covers it.
TEST_P(SilencedProcessorAlarms, AreRaisedMarkedWithoutSoundOrSms) {
    SilenceBook book;
    silence(book, 42);
    Rig rig(book);
    GetParam().run(rig);
    std::vector<Expected> got;
    for (const auto& e : rig.sink.events) {
        got.push_back({e.kind, e.text, e.customer});
        EXPECT_EQ(e.silencedBy, 42) << e.kind;
        EXPECT_EQ(e.sms, "") << e.kind;
    }
    EXPECT_EQ(got, GetParam().events);
    EXPECT_EQ(rig.p.sound.played(), std::vector<std::string>{});
    EXPECT_EQ(rig.p.sms.sent(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Processors, SilencedProcessorAlarms, ::testing::ValuesIn(kCases),
                         testing::NameByWhat());

TEST(SilencedProcessorAlarms, ASilenceOfOneCustomerLeavesTheOthersLoud) {
    SilenceBook book;
    silence(book, 7, "张三");
    Rig rig(book);
    auto d = transfers({transfer("K0", "张三", "入金", "1")});
    processTransfers(rig.env, d);
    d = transfers({transfer("K0", "张三", "入金", "1"), transfer("K1", "张三", "入金", "50000"),
                   transfer("K2", "李四", "出金", "20000")});
    processTransfers(rig.env, d);
    ASSERT_EQ(rig.sink.events.size(), 2u);
    EXPECT_EQ(rig.sink.events[0].silencedBy, 7);
    EXPECT_EQ(rig.sink.events[1].silencedBy, 0);
    EXPECT_EQ(rig.p.sound.played(), std::vector<std::string>{"sound\\churujin.wav"});
}

}  // namespace
}  // namespace vantrell::testing
