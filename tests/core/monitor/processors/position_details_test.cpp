/*
 * Checks how processPositionDetails turns a JSON answer of held positions into rows of the
 * kDetails list, and when it raises the large-position alarm. Position and entry build one answer
 * item with fixed prices, and answer wraps a vector of them. rowOf finds a row by the id in its
 * tenth cell, so checks do not depend on the refresh sort. DetailsTest seeds the price and
 * point-value figures that the SMS text quotes. settle runs a first fill and drains its events,
 * because a first fill raises none and only ids new to a filled list are checked.
 */
#include "core/monitor/processors/position_details.h"

#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

#include "core/monitor/list_sort.h"
#include "support/case_name.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

using Lines = std::vector<std::string>;
constexpr std::string_view kDetails = "ListView_chicangmingxi";

// One held position. bs, size and loss default to a 50 kg buy with a loss of -120.75, so most
// cases name only the id, customer and lots.
struct Position {
    std::string id;
    std::string name;
    std::string qty;
    std::string bs = "买";
    int size = 50;
    std::string loss = "-120.75";
};

// The commodity name carries the size, so size 15 gives 现货白银15kg, which the alarm log quotes.
// holdqty is text here and is replaced by a JSON number in one case.
nlohmann::json entry(const Position& p) {
    return {{"id", p.id},
            {"customname", p.name},
            {"commodityname", "现货白银" + std::to_string(p.size) + "kg"},
            {"holdqty", p.qty},
            {"bsFlag", p.bs},
            {"holdprice", "3,895.50"},
            {"stoplossprice", "0.00"},
            {"stopprofitprice", "4000"},
            {"floatingloss", p.loss},
            {"organizationname", "一部"}};
}

PositionDetailsResult answer(const std::vector<Position>& ps) {
    auto arr = nlohmann::json::array();
    for (const auto& p : ps) arr.push_back(entry(p));
    return {arr};
}

// Rows keyed by position id, whatever order the refresh sort gives.
const ListRow& rowOf(const ProcessorRig& rig, const std::string& id) {
    const auto& rows = rig.rows(kDetails);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const ListRow& r) { return r.subItems.at(9) == id; });
    // A missing id throws, so a check fails at once instead of reading another row's cells.
    if (it == rows.end()) throw std::out_of_range("no row " + id);
    return *it;
}

class DetailsTest : public ::testing::Test {
  protected:
    DetailsTest() {
        // The SMS text quotes these two figures as 点位:3790点 and 每点价值:1500元. The profit and today
        // figures stay unset and show as --.
        rig.model.setText(Figure::Price, "3790");
        rig.model.setText(Figure::PointValue, "1500");
    }
    void settle() {
        processPositionDetails(rig.env, answer(base));
        rig.takeEvents();
    }
    ProcessorRig rig;
    std::vector<Position> base{{"p1", "老王", "50"}, {"p2", "老李", "60", "卖", 15}};
};

TEST_F(DetailsTest, FirstFillShowsThePositionsWithoutAlarms) {
    processPositionDetails(rig.env, answer(base));
    EXPECT_TRUE(rig.takeEvents().empty());
    // The cells in order are name, size, lots, direction, hold price, stop loss, stop profit,
    // floating P/L, organisation and id. 3,895.50 loses its comma and is cut to 3895, -120.75
    // becomes -120, and 买 shows as 多.
    EXPECT_EQ(rowOf(rig, "p1").subItems,
              (Lines{"老王", "50", "50", "多", "3895", "0", "4000", "-120", "一部", "p1"}));
    EXPECT_EQ(rowOf(rig, "p2").subItems[1], "15");
    EXPECT_EQ(rowOf(rig, "p2").subItems[3], "空");
    Lines captions;
    for (const auto& r : rig.rows(kDetails)) captions.push_back(r.caption);
    // Captions number the rows from 1 at the top.
    EXPECT_EQ(captions, (Lines{"1", "2"}));
}

// One position added to the settled list, with the events it must raise in order: log, then SMS,
// then sound.
struct NewPositionCase {
    const char* what;
    Position added;
    Lines events;
};

// ctest lists parameterised cases by this text.
void PrintTo(const NewPositionCase& c, std::ostream* os) { *os << c.what; }

class BigOrder : public DetailsTest, public ::testing::WithParamInterface<NewPositionCase> {};

TEST_P(BigOrder, NewPositionAboveTheLimitAlarms) {
    const auto& c = GetParam();
    // settle fills with base first, so c.added is the only new id. The three-row check shows the
    // position is added whether it alarms or not.
    settle();
    auto ps = base;
    ps.push_back(c.added);
    processPositionDetails(rig.env, answer(ps));
    EXPECT_EQ(rig.takeEvents(), c.events);
    EXPECT_EQ(rowOf(rig, c.added.id).subItems[2], c.added.qty);
    EXPECT_EQ(rig.rows(kDetails).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BigOrder,
    ::testing::Values(
        NewPositionCase{"ElevenLots",
                        {"p3", "张三", "11"},
                        {"log:有数量超过10的客户张三[买现货白银50kg11]",
                         "sms:(张三)买入11手50KG,盈亏:--元,今业绩:--,点位:3790点,每点价值:1500元",
                         "sound:sound\\chicang.wav"}},
        NewPositionCase{"TenLotsIsQuiet", {"p3", "张三", "10"}, {}},
        NewPositionCase{"SellStillSaysBought",
                        {"p3", "李四", "20", "卖", 15},
                        {"log:有数量超过10的客户李四[卖现货白银15kg20]",
                         "sms:(李四)买入20手15KG,盈亏:--元,今业绩:--,点位:3790点,每点价值:1500元",
                         "sound:sound\\chicang.wav"}}),
    testing::NameByWhat());

TEST_F(DetailsTest, SwitchesAndSmsFailures) {
    settle();
    // With the positions SMS switched off, 张三's alarm gives only the log and the sound.
    rig.settings.setSmsOn(SmsSwitch::PositionDetails, false);
    processPositionDetails(rig.env, answer({{"p1", "老王", "50"}, {"p3", "张三", "11"}}));
    rig.settings.setSmsOn(SmsSwitch::PositionDetails, true);
    // A throwing SMS sender still leaves the sms event recorded and the sound after it, so a send
    // failure does not end 赵五's alarm.
    rig.sms.throws = true;
    processPositionDetails(rig.env, answer({{"p1", "老王", "50"}, {"p4", "赵五", "12"}}));
    // Once the positions alarm is off, 钱六's 99 lots raise nothing.
    rig.settings.setAlarmOn(AlarmSwitch::Positions, false);
    rig.settings.set("chicangyujing", "not a limit");  // never read with the alarm off
    processPositionDetails(rig.env, answer({{"p1", "老王", "50"}, {"p5", "钱六", "99"}}));
    EXPECT_EQ(rig.takeEvents(),
              (Lines{"log:有数量超过10的客户张三[买现货白银50kg11]", "sound:sound\\chicang.wav",
                     "log:有数量超过10的客户赵五[买现货白银50kg12]",
                     "sms:(赵五)买入12手50KG,盈亏:--元,今业绩:--,点位:3790点,每点价值:1500元",
                     "sound:sound\\chicang.wav"}));
}

// The SMS wait keeps the window live; a header click then re-sorts the list before the rest
// of the answer is written.
TEST_F(DetailsTest, RowsAreFoundByKeyAfterAReSortDuringTheSms) {
    settle();
    auto& rows = rig.model.list(kDetails).rows;
    // whileSending reverses the rows while the SMS for p3's 100 lots is out. p1 and p2 must still
    // get 55 and 66 in their own rows.
    rig.sms.whileSending = [&] { std::reverse(rows.begin(), rows.end()); };
    processPositionDetails(
        rig.env,
        answer({{"p3", "大户", "100"}, {"p1", "老王", "55"}, {"p2", "老李", "66", "卖", 15}}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rowOf(rig, "p3").subItems.at(0), "大户");
    EXPECT_EQ(rowOf(rig, "p3").subItems.at(2), "100");
    EXPECT_EQ(rowOf(rig, "p1").subItems.at(0), "老王");
    EXPECT_EQ(rowOf(rig, "p1").subItems.at(2), "55");
    EXPECT_EQ(rowOf(rig, "p2").subItems.at(0), "老李");
    EXPECT_EQ(rowOf(rig, "p2").subItems.at(2), "66");
}

TEST_F(DetailsTest, KnownPositionIsRewrittenButKeepsNameAndRaisesNothing) {
    settle();
    // p1 is already known, so the new name 改名 is ignored while size, lots and direction are
    // rewritten to 1, 80 and 空. No alarm is raised even at 80 lots.
    processPositionDetails(rig.env,
                           answer({{"p1", "改名", "80", "卖", 1}, {"p2", "老李", "60", "卖", 15}}));
    EXPECT_TRUE(rig.takeEvents().empty());
    EXPECT_EQ(rowOf(rig, "p1").subItems,
              (Lines{"老王", "1", "80", "空", "3895", "0", "4000", "-120", "一部", "p1"}));
}

TEST_F(DetailsTest, EmptyAnswerEmptiesAndTheNextAnswerFillsWithoutAlarms) {
    settle();
    // An empty answer clears the list. The 500-lot answer that follows then counts as a first fill
    // and stays quiet.
    processPositionDetails(rig.env, PositionDetailsResult{});
    EXPECT_TRUE(rig.rows(kDetails).empty());
    processPositionDetails(rig.env, answer({{"p9", "大户", "500"}}));
    EXPECT_EQ(rig.rows(kDetails).size(), 1u);
    EXPECT_TRUE(rig.takeEvents().empty());
}

TEST_F(DetailsTest, PositionThatComesBackAlarmsAgain) {
    settle();
    // Dropping p1 and bringing it back makes it new again, so its 50 lots alarm once more.
    processPositionDetails(rig.env, answer({{"p2", "老李", "60", "卖", 15}}));
    processPositionDetails(rig.env, answer(base));
    EXPECT_EQ(rig.takeEvents(),
              (Lines{"log:有数量超过10的客户老王[买现货白银50kg50]",
                     "sms:(老王)买入50手50KG,盈亏:--元,今业绩:--,点位:3790点,每点价值:1500元",
                     "sound:sound\\chicang.wav"}));
}

TEST_F(DetailsTest, LimitThatIsNoIntegerEndsTheAnswerAtTheFirstNewPosition) {
    settle();
    // 10.5 is no integer. The limit is parsed when the first new position p3 is checked, after its
    // row is added, so the throw stops the answer before p4 and before any event.
    rig.settings.set("chicangyujing", "10.5");
    EXPECT_THROW(
        processPositionDetails(rig.env, answer({{"p3", "张三", "1"}, {"p4", "赵五", "2"}})),
        std::invalid_argument);
    // The departed rows are gone and the first new one added; the rest of the answer is not.
    ASSERT_EQ(rig.rows(kDetails).size(), 1u);
    EXPECT_EQ(rig.rows(kDetails)[0].subItems[9], "p3");
    EXPECT_TRUE(rig.takeEvents().empty());
}

TEST_F(DetailsTest, RowsFollowTheSortStateAndAreNumberedFromTheTop) {
    // Floating P/L values of 5, 1,300.5 and -40 compare as numbers once the comma goes, giving p2,
    // p1, p3 on the first fill.
    const std::vector<Position> ps{{"p1", "老王", "50", "买", 50, "5"},
                                   {"p2", "老李", "60", "买", 50, "1,300.5"},
                                   {"p3", "老赵", "5", "卖", 15, "-40"}};
    const auto order = [&] {
        Lines out;
        for (const auto& r : rig.rows(kDetails)) out.push_back(r.caption + ":" + r.subItems[9]);
        return out;
    };
    processPositionDetails(rig.env, answer(ps));
    EXPECT_EQ(order(), (Lines{"1:p2", "2:p1", "3:p3"}));  // floating P/L, largest first
    onColumnClick(rig.model, kDetails, 3);                // lots: descending, then the flag turns
    processPositionDetails(rig.env, answer(ps));
    // After the click, the next refresh orders rows by lots ascending (5, 50, 60), and the
    // captions renumber from 1.
    EXPECT_EQ(order(), (Lines{"1:p3", "2:p1", "3:p2"}));
}

TEST_F(DetailsTest, NumericQuantityCountsAsAnInteger) {
    settle();
    auto arr = answer(base);
    auto added = entry({"p3", "张三", "0"});
    // A JSON number 11.0 for holdqty is shown as 11 and raises the same three events as the text
    // 11.
    added["holdqty"] = 11.0;
    arr.positions.push_back(added);
    processPositionDetails(rig.env, arr);
    EXPECT_EQ(rig.takeEvents().size(), 3u);
    EXPECT_EQ(rowOf(rig, "p3").subItems[2], "11");
}

}  // namespace
}  // namespace vantrell::testing
