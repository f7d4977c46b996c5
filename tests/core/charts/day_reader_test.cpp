/*
 * Checks DayReader, which opens a journal store through a Connect function and answers readDay and
 * readAlarms through a callback, away from the caller's thread. Answers gathers those callbacks
 * under a mutex for the test to wait on. The fixture writes three samples, two of 2024-03-01 and
 * one of 2024-03-02, and one alarm into a SQLite file before each test.
 */
#include "core/charts/day_reader.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "core/journal/sqlite_store.h"
#include "support/temp_dir.h"

namespace vantrell::testing {
namespace {

// The reader's answers, waited for from the test's thread.
class Answers {
  public:
    // Called on the reader's side; notify wakes a take() waiting for this answer.
    void add(DayRead read) {
        std::lock_guard lock(mutex_);
        reads_.push_back(std::move(read));
        changed_.notify_all();
    }
    // Waits for the n-th answer (1-based) and hands it over.
    DayRead take(std::size_t n) {
        // Waits at most 10 seconds; on a timeout it hands back an empty DayRead, so the test fails
        // on its checks instead of hanging.
        std::unique_lock lock(mutex_);
        const bool came =
            changed_.wait_for(lock, std::chrono::seconds(10), [&] { return reads_.size() >= n; });
        EXPECT_TRUE(came) << "answer " << n << " did not come";
        return came ? std::move(reads_[n - 1]) : DayRead{};
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DayRead> reads_;
};

class DayReaderTest : public ::testing::Test {
  protected:
    DayReaderTest() {
        // The store is local to the constructor, so it is closed before the reader opens the file
        // again through connect().
        SqliteStore s(file_);
        for (const char* at :
             {"2024-03-01 09:00:00", "2024-03-01 09:01:00", "2024-03-02 10:00:00"}) {
            SampleRow r;
            r.at = at;
            r.price = 3900;
            s.putSample(r);
        }
        JournalRow alarm;
        alarm.at = alarm.lastAt = "2024-03-01 09:01:00";
        alarm.kind = "gaodian";
        alarm.text = "接近最高价";
        s.insert(alarm);
    }
    // Each call opens a new store on the same file, so a reader can connect again after a failure.
    DayReader::Connect connect() {
        return [this]() -> std::unique_ptr<JournalStore> {
            return std::make_unique<SqliteStore>(file_);
        };
    }

    // dir_ is declared before file_, which is built from its path; member order decides
    // initialisation order.
    TempDir dir_{"day-reader"};
    std::filesystem::path file_ = dir_.path() / "journal.sqlite";
    Answers answers_;
};

TEST_F(DayReaderTest, ADayComesWithItsSamplesAndAlarmsAndAlarmsAloneWithout) {
    // The day's two samples make the chart, and the alarm distance 5 is passed on to it.
    DayReader reader(connect(), [this](DayRead r) { answers_.add(std::move(r)); });
    reader.readDay("2024-03-01", 5);
    DayRead day = answers_.take(1);
    ASSERT_TRUE(day.chart);
    EXPECT_EQ(day.day, "2024-03-01");
    EXPECT_EQ(day.chart->size(), 2u);
    EXPECT_EQ(day.chart->alarmDistance(), 5);
    ASSERT_EQ(day.alarms.size(), 1u);
    EXPECT_EQ(day.alarms[0].text, "接近最高价");

    // readAlarms brings no chart; 2024-03-02 has a sample but no alarm, and no error either.
    reader.readAlarms("2024-03-02");
    DayRead alarms = answers_.take(2);
    EXPECT_FALSE(alarms.chart);
    EXPECT_EQ(alarms.day, "2024-03-02");
    EXPECT_TRUE(alarms.alarms.empty());
    EXPECT_TRUE(alarms.error.empty());
}

// The first request blocks inside connect; meanwhile a chart is recycled and three more requests
// come. Only two answers arrive: the first alarms, then 2024-03-02 in the recycled chart, with
// 2024-02-29 passed over and the later readAlarms taken into the day read.
TEST_F(DayReaderTest, TheLatestDayWinsAndTheDayGoesIntoARecycledChart) {
    // The reader waits in its connection while the requests pile up.
    std::promise<void> go, waiting;
    std::shared_future<void> gone = go.get_future().share();
    DayReader reader(
        [this, gone, &waiting]() -> std::unique_ptr<JournalStore> {
            waiting.set_value();
            gone.wait();
            return std::make_unique<SqliteStore>(file_);
        },
        [this](DayRead r) { answers_.add(std::move(r)); });
    reader.readAlarms("2024-03-01");  // taken at once: the reader waits in connect with it
    waiting.get_future().wait();
    auto old = std::make_unique<DayChart>("2024-02-28", std::nullopt);
    // The address is kept only to check that the answer reuses this very chart.
    const DayChart* recycled = old.get();
    reader.recycle(std::move(old));
    reader.readDay("2024-02-29", std::nullopt);
    reader.readDay("2024-03-02", std::nullopt);
    reader.readAlarms("2024-03-02");  // absorbed: the whole day is still to come
    go.set_value();

    EXPECT_EQ(answers_.take(1).day, "2024-03-01");
    DayRead latest = answers_.take(2);
    EXPECT_EQ(latest.day, "2024-03-02");
    ASSERT_TRUE(latest.chart);
    EXPECT_EQ(latest.chart.get(), recycled);
    EXPECT_EQ(latest.chart->day(), "2024-03-02");
    EXPECT_EQ(latest.chart->size(), 1u);
}

// The first connect throws; the answer carries the error text and no chart, and the next read
// calls connect again, the second time successfully.
TEST_F(DayReaderTest, AFailedConnectionIsToldAndOpenedAfreshNextTime) {
    int connects = 0;
    DayReader reader(
        [this, &connects]() -> std::unique_ptr<JournalStore> {
            if (++connects == 1) throw JournalError("无法连接报警记录服务器 db:5432: refused");
            return std::make_unique<SqliteStore>(file_);
        },
        [this](DayRead r) { answers_.add(std::move(r)); });
    reader.readDay("2024-03-01", std::nullopt);
    const DayRead failed = answers_.take(1);
    EXPECT_EQ(failed.day, "2024-03-01");
    EXPECT_NE(failed.error.find("db:5432"), std::string::npos);
    EXPECT_FALSE(failed.chart);
    reader.readDay("2024-03-01", std::nullopt);
    const DayRead read = answers_.take(2);
    EXPECT_TRUE(read.error.empty());
    ASSERT_TRUE(read.chart);
    EXPECT_EQ(read.chart->size(), 2u);
}

}  // namespace
}  // namespace vantrell::testing
