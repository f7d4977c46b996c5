/*
 * Tests processOnline, which turns the online-customers JSON answer into the online list view and
 * the Online count. It also produces log lines, sounds, SMS and alarms, which the rig's journal
 * records in order. The fixture gives rig.ip a fixed address-to-place table whose lookups can be
 * made to fail, and settle() runs a first fill so that the parameterised cases check an update.
 * table() and takeEvents() read back rows and events after each call. Many tests run several
 * answers against one rig, because how a customer is treated depends on whether it is already
 * listed.
 */
#include "core/monitor/processors/online.h"

#include <ostream>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr std::string_view kOnline = "ListView_zaixianjiankong";
const std::string kExempt = "10.0.0.172";  // the default "mobileip"

struct Customer {
    const char* id;
    const char* name;
    std::string ip;
};

// Builds only the customer array; every other OnlineResult member keeps its default.
OnlineResult answer(const std::vector<Customer>& cs) {
    auto arr = nlohmann::json::array();
    for (const auto& c : cs)
        arr.push_back({{"traderid", c.id}, {"tradername", c.name}, {"traderip", c.ip}});
    return {arr};
}

// Rows as "caption|name|address|place|number|mark".
Lines table(const ProcessorRig& rig) {
    Lines out;
    for (const auto& r : rig.rows(kOnline)) {
        std::string s = r.caption;
        for (const auto& c : r.subItems) s += "|" + c;
        out.push_back(s);
    }
    return out;
}

// A customer-funds row with the customer number in sub-item 12 and the equity in sub-item 9.
void fundsRow(ProcessorRig& rig, const std::string& number, const std::string& equity) {
    // Thirteen sub-items, so index 12 exists. Rows are appended rather than replaced, so two rows
    // for one number stay in order, which OnlyTheFirstFundsRowCounts relies on.
    ListRow row{"1", std::vector<std::string>(13)};
    row.subItems[9] = equity;
    row.subItems[12] = number;
    rig.model.list("ListView_kehuzijinchaxun").rows.push_back(row);
}

class OnlineTest : public ::testing::Test {
  protected:
    OnlineTest() {
        rig.ip.places = {{"1.1.1.5", "山东省泰安市"}, {"2.2.2.2", "山东省泰安市 电信"},
                         {"3.3.3.3", "北京市"},       {"4.4.4.4", "上海市"},
                         {"5.5.5.5", "广州市"},       {kExempt, "移动"}};
    }
    // Two known customers on line, the list filled and the journal cleared.
    void settle() {
        processOnline(rig.env, answer(base));
        rig.takeEvents();
    }
    ProcessorRig rig;
    std::vector<Customer> base{{"x", "老王", "3.3.3.3"}, {"y", "老李", "4.4.4.4"}};
};

TEST_F(OnlineTest, FirstFillMarksDuplicatesLogsSinglesAndSoundsThePlaceOnce) {
    // A large-funds customer among them: the first fill raises no large-funds alarm.
    fundsRow(rig, "a", "900000");
    processOnline(rig.env, answer({{"a", "甲", "1.1.1.5"},
                                   {"b", "乙", "2.2.2.2"},
                                   {"c", "丙", "2.2.2.2"},
                                   {"d", "丁", kExempt},
                                   {"e", "戊", kExempt}}));

    EXPECT_EQ(rig.model.text(Figure::Online), "5人");
    EXPECT_EQ(table(rig),
              (Lines{"1|丙|2.2.2.2|山东省泰安市 电信|c|red", "2|乙|2.2.2.2|山东省泰安市 电信|b|red",
                     "3|甲|1.1.1.5|山东省泰安市|a|", "4|戊|10.0.0.172|移动|e|",
                     "5|丁|10.0.0.172|移动|d|"}));
    EXPECT_EQ(rig.takeEvents(),
              (Lines{"sound:sound\\ipyichang.wav", "log:新客户登陆:甲[1.1.1.5]"}));
}

TEST_F(OnlineTest, ThreeOnOneAddressAreAllRed) {
    processOnline(rig.env,
                  answer({{"a", "甲", "5.5.5.5"}, {"b", "乙", "5.5.5.5"}, {"c", "丙", "5.5.5.5"}}));
    ASSERT_EQ(rig.rows(kOnline).size(), 3u);
    for (const auto& r : rig.rows(kOnline)) EXPECT_EQ(r.subItems[4], "red") << r.subItems[3];
    EXPECT_TRUE(rig.takeEvents().empty());
}

TEST_F(OnlineTest, OneCustomerOnAnEmptyListIsAnUpdate) {
    // A single customer on an empty list is handled as an update: it is logged and the new-login
    // sound plays. Compare the two-customer first fill in
    // EmptyAnswerClearsAndTheNextAnswerIsAFirstFill, which plays no sound.
    processOnline(rig.env, answer({{"a", "甲", "3.3.3.3"}}));
    EXPECT_EQ(table(rig), (Lines{"1|甲|3.3.3.3|北京市|a|"}));
    EXPECT_EQ(rig.takeEvents(), (Lines{"log:新客户登陆:甲[3.3.3.3]", "sound:sound\\loginnew.wav"}));
}

// arriving joins base in the answer, and funds are customer-funds rows added after settle().
// ipSwitch and smsSwitch set the IP alarm and large-funds SMS switches, smsFails makes the rig's
// SMS sender fail, and events is the full journal expected.
struct UpdateCase {
    const char* what;
    std::vector<Customer> arriving{};
    std::vector<std::pair<std::string, std::string>> funds{};  // number, equity
    bool ipSwitch = true;
    bool smsSwitch = true;
    bool smsFails = false;
    Lines events{};
};

// ctest lists parameterised cases by this text.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.what; }

class OnlineUpdate : public OnlineTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(OnlineUpdate, RaisesTheAlarmsOfNewLoginsInOrder) {
    const auto& c = GetParam();
    settle();
    // Funds rows go in after settle(), so the first fill never sees them.
    for (const auto& [number, equity] : c.funds) fundsRow(rig, number, equity);
    rig.settings.setAlarmOn(AlarmSwitch::IpWarning, c.ipSwitch);
    rig.settings.setSmsOn(SmsSwitch::LargeFunds, c.smsSwitch);
    rig.sms.fails = c.smsFails;
    auto customers = base;
    customers.insert(customers.end(), c.arriving.begin(), c.arriving.end());
    // The price label appears in the SMS as 点位:3790点.
    rig.model.setText(Figure::Price, "3790");

    processOnline(rig.env, answer(customers));

    EXPECT_EQ(rig.takeEvents(), c.events);
    EXPECT_EQ(rig.rows(kOnline).size(), customers.size());
}

const std::string kNewLogin = "sound:sound\\loginnew.wav";
const std::string kIpSound = "sound:sound\\ipyichang.wav";
const std::string kFundsSound = "sound:sound\\dazijin.wav";

// Each new login is logged as it comes, and a large-funds login adds its log, SMS and funds sound
// at once. One login sound plays at the end: the place sound if a new customer came from the
// watched place, otherwise the new-login sound if the new-login flag is still set. A large-funds
// login clears that flag and a later new login sets it again. Only the first funds row of a number
// counts, and without its SMS switch the large-funds alarm is dropped. With the IP switch off no
// place sound plays. Exempt customers and a new duplicate pair raise nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineUpdate,
    ::testing::Values(
        UpdateCase{
            .what = "PlaceAndOrdinaryLoginOnlyPlaceSounds",
            .arriving = {{"n", "新甲", "1.1.1.5"}, {"m", "新乙", "5.5.5.5"}},
            .events = {"log:新客户登陆:新甲[1.1.1.5]", "log:新客户登陆:新乙[5.5.5.5]", kIpSound}},
        UpdateCase{
            .what = "PlaceLoginWithLargeFundsCutOffByThePlaceSound",
            .arriving = {{"n", "新甲", "1.1.1.5"}},
            .funds = {{"n", "50000"}},
            .events = {"log:新客户登陆:新甲[1.1.1.5]", "log:大资金客户上线:新甲[1.1.1.5]",
                       "sms:大资金新甲上线,50000元,盈亏:--元,今业绩:--,点位:3790点,每点价值:--元",
                       kFundsSound, kIpSound}},
        UpdateCase{
            .what = "LargeFundsSuppressesAnEarlierNewLoginSound",
            .arriving = {{"m", "新乙", "1.2.3.4"}, {"n", "新甲", "5.5.5.5"}},
            .funds = {{"n", "50000"}},
            .events = {"log:新客户登陆:新乙[1.2.3.4]", "log:新客户登陆:新甲[5.5.5.5]",
                       "log:大资金客户上线:新甲[5.5.5.5]",
                       "sms:大资金新甲上线,50000元,盈亏:--元,今业绩:--,点位:3790点,每点价值:--元",
                       kFundsSound}},
        UpdateCase{
            .what = "ALaterNewLoginSetsTheFlagAgain",
            .arriving = {{"n", "新甲", "1.2.3.4"}, {"m", "新乙", "5.5.5.5"}},
            .funds = {{"n", "50000"}},
            .events = {"log:新客户登陆:新甲[1.2.3.4]", "log:大资金客户上线:新甲[1.2.3.4]",
                       "sms:大资金新甲上线,50000元,盈亏:--元,今业绩:--,点位:3790点,每点价值:--元",
                       kFundsSound, "log:新客户登陆:新乙[5.5.5.5]", kNewLogin}},
        UpdateCase{
            .what = "FailedSmsStillSounds",
            .arriving = {{"n", "新甲", "5.5.5.5"}},
            .funds = {{"n", "50000"}},
            .smsFails = true,
            .events = {"log:新客户登陆:新甲[5.5.5.5]", "log:大资金客户上线:新甲[5.5.5.5]",
                       "sms:大资金新甲上线,50000元,盈亏:--元,今业绩:--,点位:3790点,每点价值:--元",
                       kFundsSound}},
        UpdateCase{.what = "EquityEqualToTheLevelIsNoAlarm",
                   .arriving = {{"n", "新甲", "5.5.5.5"}},
                   .funds = {{"n", "3"}},
                   .events = {"log:新客户登陆:新甲[5.5.5.5]", kNewLogin}},
        UpdateCase{.what = "OnlyTheFirstFundsRowCounts",
                   .arriving = {{"n", "新甲", "5.5.5.5"}},
                   .funds = {{"n", "1"}, {"n", "50000"}},
                   .events = {"log:新客户登陆:新甲[5.5.5.5]", kNewLogin}},
        UpdateCase{.what = "NotInTheFundsListIsNoAlarm",
                   .arriving = {{"n", "新甲", "5.5.5.5"}},
                   .funds = {{"q", "50000"}},
                   .events = {"log:新客户登陆:新甲[5.5.5.5]", kNewLogin}},
        UpdateCase{.what = "LargeFundsNeedsItsSmsSwitch",
                   .arriving = {{"n", "新甲", "5.5.5.5"}},
                   .funds = {{"n", "50000"}},
                   .smsSwitch = false,
                   .events = {"log:新客户登陆:新甲[5.5.5.5]", kNewLogin}},
        UpdateCase{
            .what = "IpSwitchOffLogsWithoutLoginSounds",
            .arriving = {{"n", "新甲", "1.1.1.5"}, {"m", "新乙", "5.5.5.5"}},
            .funds = {{"m", "50000"}},
            .ipSwitch = false,
            .events = {"log:新客户登陆:新甲[1.1.1.5]", "log:新客户登陆:新乙[5.5.5.5]",
                       "log:大资金客户上线:新乙[5.5.5.5]",
                       "sms:大资金新乙上线,50000元,盈亏:--元,今业绩:--,点位:3790点,每点价值:--元",
                       kFundsSound}},
        UpdateCase{.what = "ExemptAddressNeverAlarms",
                   .arriving = {{"n", "手机甲", kExempt}, {"m", "手机乙", kExempt}},
                   .funds = {{"n", "50000"}}},
        UpdateCase{.what = "NewDuplicatePairIsNotANewLogin",
                   .arriving = {{"n", "新甲", "1.1.1.5"}, {"m", "新乙", "1.1.1.5"}},
                   .funds = {{"n", "50000"}}}),
    testing::NameByWhat());

TEST_F(OnlineTest, DuplicateGroupIsRebuiltOnTopOnEveryAnswer) {
    settle();
    auto customers = base;
    customers.push_back({"p", "丙", "5.5.5.5"});
    customers.push_back({"q", "丁", "5.5.5.5"});
    processOnline(rig.env, answer(customers));
    // The new pair goes on top, red, numbered after the two listed rows in reverse order; the
    // settled rows keep captions 1 and 2.
    const Lines expected{"4|丙|5.5.5.5|广州市|p|red", "3|丁|5.5.5.5|广州市|q|red",
                         "1|老王|3.3.3.3|北京市|x|", "2|老李|4.4.4.4|上海市|y|"};
    EXPECT_EQ(table(rig), expected);
    // A repeated identical answer rebuilds the duplicate group. Exactly its two rows are looked up
    // again, the listed singles are not, and nothing is logged.
    const int lookups = rig.ip.calls;
    processOnline(rig.env, answer(customers));
    EXPECT_EQ(table(rig), expected);
    EXPECT_EQ(rig.ip.calls - lookups, 2);
    EXPECT_TRUE(rig.takeEvents().empty());
}

TEST_F(OnlineTest, PartnerOfADuplicatePairLogsOffTheOtherStaysRed) {
    // 乙 and 丙 form a red pair on top. When 丙 leaves, 乙 stays red and on top, and the remaining
    // rows keep their captions 2 and 3 instead of being renumbered.
    processOnline(rig.env,
                  answer({{"a", "甲", "3.3.3.3"}, {"b", "乙", "5.5.5.5"}, {"c", "丙", "5.5.5.5"}}));
    processOnline(rig.env, answer({{"a", "甲", "3.3.3.3"}, {"b", "乙", "5.5.5.5"}}));
    EXPECT_EQ(table(rig), (Lines{"2|乙|5.5.5.5|广州市|b|red", "3|甲|3.3.3.3|北京市|a|"}));
    EXPECT_EQ(rig.model.text(Figure::Online), "2人");
    EXPECT_EQ(onlineCustomerNumbers(rig.model), (std::unordered_set<std::string>{"a", "b"}));
}

TEST_F(OnlineTest, EmptyAnswerClearsAndTheNextAnswerIsAFirstFill) {
    settle();
    // An empty OnlineResult clears the rows, the count and the listed numbers. The following
    // two-customer answer is therefore a first fill: both customers are logged and no new-login
    // sound plays.
    processOnline(rig.env, OnlineResult{});
    EXPECT_TRUE(rig.rows(kOnline).empty());
    EXPECT_EQ(rig.model.text(Figure::Online), "0人");
    EXPECT_TRUE(onlineCustomerNumbers(rig.model).empty());
    processOnline(rig.env, answer({{"a", "甲", "3.3.3.3"}, {"b", "乙", "4.4.4.4"}}));
    EXPECT_EQ(rig.takeEvents(),
              (Lines{"log:新客户登陆:甲[3.3.3.3]", "log:新客户登陆:乙[4.4.4.4]"}));
}

TEST_F(OnlineTest, FailedLookupKeepsEarlierRowsAndSkipsTheEndSound) {
    settle();
    rig.ip.failing = {"5.5.5.5"};
    auto customers = base;
    customers.push_back({"m", "新乙", "1.2.3.4"});
    customers.push_back({"n", "新甲", "5.5.5.5"});
    // 新乙 is processed before 新甲's lookup fails, so its row stays (three rows in all) and its log
    // line is kept, but the end sound never comes.
    EXPECT_THROW(processOnline(rig.env, answer(customers)), std::runtime_error);
    EXPECT_EQ(rig.rows(kOnline).size(), 3u);
    EXPECT_EQ(rig.takeEvents(), (Lines{"log:新客户登陆:新乙[1.2.3.4]"}));

    rig.ip.failing.clear();
    // Retrying without the failure logs only 新甲, since 新乙 is already listed, and this time the
    // new-login sound plays.
    processOnline(rig.env, answer(customers));
    EXPECT_EQ(rig.takeEvents(), (Lines{"log:新客户登陆:新甲[5.5.5.5]", kNewLogin}));
}

// The customer-funds parser counts the published customers as on line: one who logged off
// leaves them even while a new customer's lookup keeps failing.
TEST_F(OnlineTest, NumbersArePublishedAlsoWhenALookupFails) {
    settle();
    rig.ip.failing = {"5.5.5.5"};
    struct Case {
        const char* name;
        std::vector<Customer> customers;
        std::unordered_set<std::string> published;
        bool fails;
    };
    // The cases share one rig and run in order. The second publishes x and m, the listed customers
    // still in the answer, but not y, who left, nor n, whose lookup fails. The third publishes
    // nothing: x and m left, and the failing pair never got listed. Each call publishes exactly
    // once, whether it throws or not.
    const Case cases[] = {
        {"a good answer", {base[0], base[1], {"m", "新乙", "1.2.3.4"}}, {"x", "y", "m"}, false},
        {"one logged off, the new one's lookup fails",
         {base[0], {"m", "新乙", "1.2.3.4"}, {"n", "新甲", "5.5.5.5"}},
         {"x", "m"},
         true},
        {"failing duplicates", {{"p", "丙", "5.5.5.5"}, {"q", "丁", "5.5.5.5"}}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unordered_set<std::string>> published;
        const auto publish = [&](std::unordered_set<std::string> n) {
            published.push_back(std::move(n));
        };
        if (c.fails)
            EXPECT_THROW(processOnline(rig.env, answer(c.customers), publish), std::runtime_error);
        else
            processOnline(rig.env, answer(c.customers), publish);
        EXPECT_EQ(published, std::vector{c.published});
    }
}

TEST_F(OnlineTest, FailedLookupInTheDuplicateGroupKeepsTheRowsPutBack) {
    settle();
    rig.ip.failing = {"7.7.7.7"};
    auto customers = base;
    customers.push_back({"p", "丙", "5.5.5.5"});
    customers.push_back({"q", "丁", "5.5.5.5"});
    customers.push_back({"r", "戊", "7.7.7.7"});
    customers.push_back({"s", "己", "7.7.7.7"});
    EXPECT_THROW(processOnline(rig.env, answer(customers)), std::runtime_error);
    EXPECT_EQ(table(rig), (Lines{"4|丙|5.5.5.5|广州市|p|red", "3|丁|5.5.5.5|广州市|q|red",
                                 "1|老王|3.3.3.3|北京市|x|", "2|老李|4.4.4.4|上海市|y|"}));
}

TEST_F(OnlineTest, BadAddressFailsAfterTheCountBeforeAnyRowChanges) {
    settle();
    const auto before = table(rig);
    // "1.x.2.3" is not a valid address. The call throws, the count reads 2人 for the answer's two
    // customers, and the table is exactly as before.
    EXPECT_ANY_THROW(
        processOnline(rig.env, answer({{"x", "老王", "3.3.3.3"}, {"z", "坏", "1.x.2.3"}})));
    EXPECT_EQ(rig.model.text(Figure::Online), "2人");
    EXPECT_EQ(table(rig), before);
}

}  // namespace
}  // namespace vantrell::testing
