/*
 * Checks processTransfers, which keeps the kList list of customer deposits and withdrawals keyed
 * by the transfer key in the sixth cell. It alarms on new transfers whose amount is above the
 * churujinyujing threshold. transfer builds one answer row as time, name, type, amount, status and
 * key. summary builds the split totals row that the Deposits, Withdrawals and TransferBalance
 * labels are read from. The first answer fills the list quietly in answer order; later answers
 * alarm for unseen keys, drop failed transfers, update changed ones and sort by amount.
 */
#include "core/monitor/processors/transfers.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/processor_rig.h"

namespace vantrell {
namespace {

constexpr const char* kList = "ListView_kehuchurujin";

std::vector<std::string> transfer(const std::string& key, const std::string& amount,
                                  const std::string& type = "入金",
                                  const std::string& status = "成功",
                                  const std::string& name = "张三") {
    return {"10:00:00", name, type, amount, status, key};
}

// The summary row cut at "<td": seven pieces with the three totals in pieces 4 to 6.
std::vector<std::string> summary() {
    // The markup around each total is removed, so 入金:&nbsp;60000 shows as 入金:60000.
    return {"<tr>",
            " class=\"a\">合计</td>",
            ">&nbsp;</td>",
            ">&nbsp;</td>",
            " align=\"right\">入金:&nbsp;60000</td>",
            " align=\"right\">出金:&nbsp;500</td>",
            " align=\"right\">差额:59500</td></tr>"};
}

class Transfers : public ::testing::Test {
  protected:
    // Passes the rows and the optional summary pieces as one answer.
    void run(std::vector<std::vector<std::string>> rows, std::vector<std::string> info = {}) {
        processTransfers(e.env, {std::move(rows), std::move(info)});
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> r;
        for (const auto& row : e.model.list(kList).rows) r.push_back(row.subItems.at(5));
        return r;
    }
    // Alarms are counted by the sounds played.
    std::size_t alarms() const { return e.sound.played().size(); }

    testing::ProcessorRig e;
};

TEST_F(Transfers, TransfersPresentAtStartFillTheListQuietlyAndUnsorted) {
    run({transfer("K1", "50000"), transfer("K2", "90000")});
    EXPECT_EQ(keys(), (std::vector<std::string>{"K1", "K2"}));
    // Captions number the rows, so the second row reads 2.
    EXPECT_EQ(e.model.list(kList).rows[1].caption, "2");
    EXPECT_TRUE(e.logger.lines().empty());
    EXPECT_TRUE(e.sms.sent().empty());
    EXPECT_EQ(alarms(), 0u);
}

struct ThresholdCase {
    const char* what;
    const char* amount;
    // The amount of the one new transfer and the SMS switch, with the sounds, log lines and SMS it
    // must give.
    bool sms;
    std::size_t alarms;
    std::size_t smsSent;
};

// ctest lists parameterised cases by this text.
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.what; }

class TransferThreshold : public Transfers, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(TransferThreshold, OnlyAboveTheThresholdAlarms) {
    const auto& c = GetParam();
    e.settings.set("churujinyujing", "10000");
    e.settings.setSmsOn(SmsSwitch::Transfers, c.sms);
    // The first run seeds K0 quietly, so only K1 is new on the second run.
    run({transfer("K0", "1")});
    run({transfer("K0", "1"), transfer("K1", c.amount)});
    EXPECT_EQ(alarms(), c.alarms) << c.amount;
    EXPECT_EQ(e.logger.lines().size(), c.alarms);
    EXPECT_EQ(e.sms.sent().size(), c.smsSent);
    for (const auto& s : e.sound.played()) EXPECT_EQ(s, "sound\\churujin.wav");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferThreshold,
    ::testing::Values(ThresholdCase{"at the threshold: quiet", "10000", true, 0, 0},
                      ThresholdCase{"a cent above with SMS on", "10000.01", true, 1, 1},
                      ThresholdCase{"a cent above with SMS off", "10000.01", false, 1, 0}),
    testing::NameByWhat{});

TEST_F(Transfers, EveryQualifyingNewTransferAlarmsWithTheFiguresOfTheMoment) {
    e.model.setText(Figure::TotalProfit, "-1200");
    e.model.setText(Figure::Price, "3895");
    run({transfer("K0", "1")});
    // K1 and the withdrawal K2 are both new and above the threshold, so there are two alarms; K0
    // is already known.
    run({transfer("K1", "20000", "入金", "成功", "李四"), transfer("K0", "1"),
         transfer("K2", "30000", "出金")});
    ASSERT_EQ(e.logger.lines().size(), 2u);
    EXPECT_EQ(e.logger.lines()[0],
              "李四入金20000元,盈亏:-1200元,今业绩:--,点位:3895点,每点价值:--元");
    EXPECT_EQ(e.sms.sent(), e.logger.lines());
    EXPECT_EQ(alarms(), 2u);
    // The same answer again is quiet; the refresh keeps the amount order, largest first.
    run({transfer("K1", "20000"), transfer("K0", "1"), transfer("K2", "30000", "出金")});
    EXPECT_EQ(alarms(), 2u);
    // Largest amount first: 30000, 20000, 1.
    EXPECT_EQ(keys(), (std::vector<std::string>{"K2", "K1", "K0"}));
}

// The SMS wait keeps the window live; a header click then re-sorts the list before the rest
// of the answer is written.
TEST_F(Transfers, RowsAreFoundByKeyAfterAReSortDuringTheSms) {
    run({transfer("K1", "100"), transfer("K2", "200")});
    auto& rows = e.model.list(kList).rows;
    e.sms.whileSending = [&] { std::reverse(rows.begin(), rows.end()); };
    // Only K3 is new and above the threshold, so there is one SMS. The rows are reversed during
    // it, and K1's status and K2's name must still land in their own rows.
    run({transfer("K3", "20000", "入金", "成功", "李四"), transfer("K1", "100", "入金", "处理中"),
         transfer("K2", "200", "出金", "成功", "王五")});
    ASSERT_EQ(e.sms.sent().size(), 1u);
    const auto cellOf = [&](const std::string& key, std::size_t item) {
        for (const auto& row : rows)
            if (row.subItems.at(5) == key) return row.subItems.at(item);
        return std::string("no row " + key);
    };
    EXPECT_EQ(cellOf("K1", 4), "处理中");
    EXPECT_EQ(cellOf("K2", 1), "王五");
    EXPECT_EQ(cellOf("K3", 3), "20000");
    // The final sort puts K3 at 20000 above K2 at 200 and K1 at 100.
    EXPECT_EQ(keys(), (std::vector<std::string>{"K3", "K2", "K1"}));
}

TEST_F(Transfers, FailedTransfersLeaveAndChangedOnesAreUpdated) {
    run({transfer("K1", "100"), transfer("K2", "200")});
    // 失败 removes K1, and K2's new status 处理中 replaces 成功 in its fifth cell.
    run({transfer("K1", "100", "入金", "失败"), transfer("K2", "200", "入金", "处理中")});
    EXPECT_EQ(keys(), (std::vector<std::string>{"K2"}));
    EXPECT_EQ(e.model.list(kList).rows[0].subItems[4], "处理中");
}

TEST_F(Transfers, TotalsNeedSevenSummaryPieces) {
    auto info = summary();
    // With six pieces the totals are not read, and Deposits stays at --.
    info.pop_back();
    run({}, info);
    EXPECT_EQ(e.model.text(Figure::Deposits), "--");
    run({}, summary());
    EXPECT_EQ(e.model.text(Figure::Deposits), "入金:60000");
    EXPECT_EQ(e.model.text(Figure::Withdrawals), "出金:500");
    EXPECT_EQ(e.model.text(Figure::TransferBalance), "差额:59500");
}

TEST_F(Transfers, AmountThatIsNoNumberStopsBeforeTheSort) {
    run({transfer("K0", "1"), transfer("K5", "500")});
    // n/a throws when K1's amount is read for the alarm. K1 is already listed, and the rows keep
    // answer order because the sort is never reached.
    EXPECT_THROW(run({transfer("K0", "1"), transfer("K5", "500"), transfer("K1", "n/a")}),
                 std::invalid_argument);
    EXPECT_EQ(keys(), (std::vector<std::string>{"K0", "K5", "K1"}));
    e.settings.setAlarmOn(AlarmSwitch::Transfers, false);
    // With the transfer alarm off the amount is not parsed, so the same bad text passes.
    EXPECT_NO_THROW(run({transfer("K0", "1"), transfer("K3", "n/a")}));
}

}  // namespace
}  // namespace vantrell
