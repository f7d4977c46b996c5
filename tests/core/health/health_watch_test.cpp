/*
 * Drives HealthWatch with task polls, quote times, journal writes and station reports, then
 * replays its check once a second and compares the notice texts it returns. The cases show when a
 * failure becomes an interruption, which failures merge into one episode, and that a recovery
 * repeats the cause with the seconds since the episode began. Inputs carry explicit millisecond
 * times, so a case may feed all its events before any check.
 */
#include "core/health/health_watch.h"

#include <gtest/gtest.h>

#include "core/collect/poll_health.h"
#include "core/collect/task_catalogue.h"

namespace vantrell {
namespace {

const LocalDateTime kMonday{2026, 12, 14, 10, 0, 0, 0};
const LocalDateTime kSaturday{2026, 12, 19, 10, 0, 0, 0};

int task(Task t) { return taskIndex(t); }

// Collects the catalogue tasks flagged as counting toward freshness. The chain test's expected
// text holds only if there are three of them.
std::vector<int> oneSecondTasks() {
    std::vector<int> out;
    for (const TaskInfo& t : kTaskCatalogue)
        if (t.countsTowardFreshness) out.push_back(taskIndex(t.task));
    return out;
}

std::vector<std::string> texts(const std::vector<HealthNotice>& notices) {
    std::vector<std::string> out;
    for (const auto& n : notices) out.push_back(n.text());
    return out;
}

using Texts = std::vector<std::string>;

// Checks every second from `from` to `to` (ms) and gathers what was told.
Texts runWatch(HealthWatch& watch, std::int64_t from, std::int64_t to,
               const LocalDateTime& local = kMonday) {
    Texts out;
    for (std::int64_t t = from; t <= to; t += 1000)
        for (auto& s : texts(watch.check(t, local))) out.push_back(s);
    return out;
}

class HealthWatchTest : public ::testing::Test {
  protected:
    HealthWatch watch;
    Texts run(std::int64_t from, std::int64_t to, const LocalDateTime& local = kMonday) {
        return runWatch(watch, from, to, local);
    }
};

TEST_F(HealthWatchTest, AnExpiredSessionIsToldAtOnceAndEndsWhenEveryTaskAnswers) {
    watch.onPoll(task(Task::Quote), std::string(kLoginPageError), 1000);
    watch.onPoll(task(Task::Accounts), std::string(kLoginPageError), 1500);
    // The login-page error is told at the first check, without the wait that other failures need.
    EXPECT_EQ(run(1000, 5000), Texts{"监控中断:会话已过期，请重新登录"});
    watch.onPoll(task(Task::Quote), "", 9000);
    EXPECT_EQ(run(9000, 12000), Texts{});
    watch.onPoll(task(Task::Accounts), "", 13000);
    // 12 seconds is the recovering poll at 13'000 minus the first failing poll at 1'000.
    EXPECT_EQ(run(13000, 14000), Texts{"监控已恢复:会话已过期，请重新登录,中断12秒"});
    EXPECT_FALSE(watch.interrupted());
}

TEST_F(HealthWatchTest, AnOutageOfEveryTaskIsOneEpisodeNamingThemAll) {
    const auto tasks = oneSecondTasks();
    for (std::int64_t t = 0; t <= 70'000; t += 1000)
        for (std::size_t i = 0; i < tasks.size(); ++i)
            watch.onPoll(tasks[i], "HTTP 500", t + static_cast<std::int64_t>(i) * 100);
    // Every poll up to 70 s is already in, yet checks up to 59 s tell nothing while one between 60
    // and 70 s does.
    EXPECT_EQ(run(0, 59'000), Texts{});
    const std::string cause = std::to_string(tasks.size()) + "项采集失败 HTTP 500";
    EXPECT_EQ(run(60'000, 70'000), Texts{"监控中断:" + cause});
    EXPECT_TRUE(watch.interrupted());
    // A partial recovery is no recovery.
    watch.onPoll(tasks[0], "", 71'000);
    EXPECT_EQ(run(71'000, 72'000), Texts{});
    for (int t : tasks) watch.onPoll(t, "", 73'000);
    // The 73 seconds are measured from the first failure at 0 to the full recovery at 73 s.
    EXPECT_EQ(run(73'000, 80'000), Texts{"监控已恢复:" + cause + ",中断73秒"});
}

// A hanging back office makes the tasks fail one after another, each waiting its time-out on
// the shared request lock: still one outage.
TEST_F(HealthWatchTest, FailuresStartingInAChainAreOneEpisode) {
    const auto tasks = oneSecondTasks();
    Texts told;
    for (std::int64_t t = 0; t <= 300'000; t += 1000) {
        // Task i starts failing at i * 30 s, so the failures begin one after another rather than
        // together.
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (t >= static_cast<std::int64_t>(i) * 30'000) watch.onPoll(tasks[i], "超时", t);
        for (auto& s : run(t, t)) told.push_back(s);
    }
    EXPECT_EQ(told, Texts{"监控中断:3项采集失败 超时"});
    for (std::size_t i = 0; i + 1 < tasks.size(); ++i) watch.onPoll(tasks[i], "", 301'000);
    EXPECT_EQ(run(301'000, 302'000), Texts{});
    watch.onPoll(tasks.back(), "", 303'000);
    // 303 seconds counts from the first task's failure at 0, not from the last task's.
    EXPECT_EQ(run(303'000, 303'000), Texts{"监控已恢复:3项采集失败 超时,中断303秒"});
}

TEST_F(HealthWatchTest, ATaskFailingAloneIsAnEpisodeOfItsOwn) {
    const int funds = task(Task::CustomerFunds);
    const int online = task(Task::Online);
    for (std::int64_t t = 0; t <= 300'000; t += 1000) {
        watch.onPoll(funds, "HTTP 500", t);
        if (t >= 200'000) watch.onPoll(online, "连接被拒绝", t);
    }
    // Online starts failing 200 s after funds, so it opens a second episode instead of joining the
    // first.
    EXPECT_EQ(run(0, 300'000), (Texts{"监控中断:客户资金采集失败 HTTP 500",
                                      "监控中断:在线客户采集失败 连接被拒绝"}));
    watch.onPoll(online, "", 301'000);
    // 101 seconds is 301'000 minus Online's first failure at 200'000. Funds still fails, so the
    // watch stays interrupted.
    EXPECT_EQ(run(301'000, 302'000), Texts{"监控已恢复:在线客户采集失败 连接被拒绝,中断101秒"});
    EXPECT_TRUE(watch.interrupted());
}

TEST_F(HealthWatchTest, FailuresThatDoNotBlindTheDeskRaiseNothing) {
    // A task that answers between failures, and the slow reports, never blind the desk.
    for (std::int64_t t = 0; t <= 200'000; t += 1000) {
        // Quote answers on every even second, where t % 2000 is 0.
        watch.onPoll(task(Task::Quote), t % 2000 ? "HTTP 500" : "", t);
        watch.onPoll(task(Task::Accounts), "HTTP 500", t);
        watch.onPoll(task(Task::MonthlyFunds), "HTTP 500", t);
    }
    EXPECT_EQ(run(0, 200'000), Texts{});
}

TEST_F(HealthWatchTest, AQuoteStandingStillIsStaleOnlyInTradingHoursWhileItAnswers) {
    struct Row {
        const char* name;
        LocalDateTime local;
        bool answering;
        Texts told;
    } rows[] = {
        {"trading", kMonday, true, {"监控中断:行情120秒未更新"}},
        {"saturday", kSaturday, true, {}},
        {"not answering", kMonday, false, {}},
    };
    for (const Row& r : rows) {
        HealthWatch w;
        const std::int64_t answeredUntil = r.answering ? 200'000 : 10'000;
        // The quote time never moves in any row. The rows differ in whether quote times keep
        // arriving after 10 s and in the local time passed to check.
        for (std::int64_t t = 0; t <= answeredUntil; t += 1000) w.onQuoteTime("10:00:00", t);
        EXPECT_EQ(runWatch(w, 0, 200'000, r.local), r.told) << r.name;
    }
}

TEST_F(HealthWatchTest, AStaleQuoteRecoversWhenItsTimeMoves) {
    for (std::int64_t t = 0; t <= 130'000; t += 1000) watch.onQuoteTime("10:00:00", t);
    EXPECT_EQ(run(0, 130'000), Texts{"监控中断:行情120秒未更新"});
    // The same time arriving again is no recovery; only a different time ends the episode.
    watch.onQuoteTime("10:00:00", 131'000);
    EXPECT_EQ(run(131'000, 131'000), Texts{});
    watch.onQuoteTime("10:02:15", 132'000);
    // 132 seconds counts from the first sighting of the unchanged time at 0.
    EXPECT_EQ(run(132'000, 133'000), Texts{"监控已恢复:行情120秒未更新,中断132秒"});
}

TEST_F(HealthWatchTest, AJournalFailingForBlindAfterIsAnInterruption) {
    watch.onJournalWrite(true, "disk I/O error", 0);
    watch.onJournalWrite(true, "disk I/O error", 30'000);
    EXPECT_EQ(run(0, 70'000), Texts{"监控中断:报警记录写入失败 disk I/O error"});
    watch.onJournalWrite(false, "", 80'000);
    // 80 seconds runs from the first failed write at 0 to the good one at 80 s.
    EXPECT_EQ(run(80'000, 81'000), Texts{"监控已恢复:报警记录写入失败 disk I/O error,中断80秒"});
    // A short failure is none.
    watch.onJournalWrite(true, "locked", 100'000);
    watch.onJournalWrite(false, "", 120'000);
    // A failure ended by a good write 20 s later tells nothing in any check from 100 s to 200 s.
    EXPECT_EQ(run(100'000, 200'000), Texts{});
}

TEST_F(HealthWatchTest, ARunningStationWhoseHeartbeatStandsStillIsSilent) {
    auto beat = [&](std::int64_t t, const std::string& desk2Seen, bool desk2Running) {
        watch.onStations({{"desk2", desk2Seen, desk2Running}, {"desk3", std::to_string(t), true}},
                         t);
    };
    // This station's heartbeat every 30 s, its checks every second.
    auto beats = [&](std::int64_t from, std::int64_t to, const std::string& seen, bool running) {
        Texts told;
        for (std::int64_t t = from; t <= to; t += 30'000) {
            beat(t, seen, running);
            for (auto& s : run(t, t + 29'000)) told.push_back(s);
        }
        return told;
    };
    EXPECT_EQ(beats(0, 150'000, "09:00:00", true), Texts{"监控中断:站点desk2 120秒无心跳"});
    // A new seen value for desk2 at 180 s ends the episode, 180 s after it began at 0.
    EXPECT_EQ(beats(180'000, 180'000, "09:03:00", true),
              Texts{"监控已恢复:站点desk2 120秒无心跳,中断180秒"});
    // A clean stop leaves a silent row that raises nothing.
    EXPECT_EQ(beats(210'000, 600'000, "09:03:30", false), Texts{});
}

TEST_F(HealthWatchTest, StationsAreNotJudgedSilentWhileThisStationHearsNothing) {
    // One station report at 0 with none after it leaves desk2's silence unjudged for the next ten
    // minutes.
    watch.onStations({{"desk2", "09:00:00", true}}, 0);
    // No heartbeat of our own for ten minutes (our journal fails): nothing is known.
    EXPECT_EQ(run(0, 600'000), Texts{});
}

}  // namespace
}  // namespace vantrell
