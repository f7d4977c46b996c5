#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/health/trading_hours.h"

namespace vantrell {

// When the monitor calls itself blind ([health] of config.ini).
struct HealthOptions {
    std::int64_t blindAfterMs = 60'000;
    std::int64_t quoteStaleMs = 120'000;
    std::int64_t stationSilentMs = 120'000;
    TradingHours hours = TradingHours::standard();
};

// Another station's heartbeat as the shared journal holds it.
struct StationSeen {
    std::string station;
    std::string lastSeen;  // changes at every heartbeat
    bool running = false;  // false after a clean stop
};

// The start or the end of one interruption.
struct HealthNotice {
    bool recovered = false;
    std::string key;    // the episode: "session", "tasks:N", "quote", "journal", "station:NAME"
    std::string cause;  // e.g. "客户资金采集失败 HTTP 500"
    std::int64_t blindMs = 0;  // a recovery's length of the interruption

    // "监控中断:" + cause, or "监控已恢复:" + cause + ",中断N秒".
    std::string text() const;
};

// Turns what the monitor hears about itself into interruption episodes, one per cause, each
// told once at its start and once at its end:
//  - a poll answered with the login page: at once, until every task that got it answers;
//  - a one-second task failing every poll for blindAfter: tasks whose failures start within
//    blindAfter of one another (in a chain) are one episode, named together, ended when all
//    answer again;
//  - the quote's time standing still for quoteStale while its polls answer, in trading hours;
//  - the journal failing to write for blindAfter;
//  - another running station's heartbeat standing still for stationSilent.
// The inputs are safe from any thread; check() is called by one thread (about once a second).
class HealthWatch {
  public:
    explicit HealthWatch(HealthOptions options = {}) : options_(options) {}

    // After every poll: error empty for an answered one (the collection's poll observer).
    void onPoll(int task, const std::string& error, std::int64_t nowMs);
    // After every answered quote poll, with the quote's own time.
    void onQuoteTime(const std::string& time, std::int64_t nowMs);
    // When the journal starts failing to write (failing) and when it writes again.
    void onJournalWrite(bool failing, const std::string& reason, std::int64_t nowMs);
    // After every heartbeat of this station: the other stations' rows.
    void onStations(const std::vector<StationSeen>& others, std::int64_t nowMs);

    // The episodes that start or end at nowMs (steady) and local time `local`.
    std::vector<HealthNotice> check(std::int64_t nowMs, const LocalDateTime& local);
    // True while some episode is open.
    bool interrupted() const;

  private:
    struct TaskState {
        bool failing = false;
        std::int64_t sinceMs = 0;  // the first failure of the current run
        std::string error;
        std::optional<int> episode;  // the task-failure episode it belongs to
    };
    struct Episode {
        std::string cause;
        std::int64_t sinceMs = 0;              // when the blindness began
        std::set<int> tasks;                   // a task-failure episode's members
        std::vector<std::int64_t> failStarts;  // when each member that joined began failing
    };
    struct StationState {
        std::string lastSeen;
        std::int64_t changedMs = 0;
        bool running = false;
    };

    void checkTasks(std::int64_t nowMs, std::vector<HealthNotice>& out);
    void checkQuote(std::int64_t nowMs, const LocalDateTime& local, std::vector<HealthNotice>& out);
    void checkJournal(std::int64_t nowMs, std::vector<HealthNotice>& out);
    void checkStations(std::vector<HealthNotice>& out);
    void open(const std::string& key, std::string cause, std::int64_t sinceMs,
              std::vector<HealthNotice>& out);
    void close(const std::string& key, std::int64_t nowMs, std::vector<HealthNotice>& out);

    const HealthOptions options_;
    mutable std::mutex mutex_;
    std::map<std::string, Episode> episodes_;  // open ones, by key
    int nextTaskEpisode_ = 1;

    std::map<int, TaskState> tasks_;
    std::set<int> expired_;  // tasks whose last poll got the login page
    std::optional<std::int64_t> expiredSinceMs_;

    std::string quoteTime_;
    std::optional<std::int64_t> quoteChangedMs_;
    std::int64_t quoteAnsweredMs_ = 0;

    std::optional<std::int64_t> journalFailingSinceMs_;
    std::string journalFault_;

    std::map<std::string, StationState> stations_;
    std::int64_t stationsHeardMs_ = 0;
};

}  // namespace vantrell
