/*
 * Keeps per-cause state that the on* methods update from any thread under mutex_. check turns that
 * state into notices by opening and closing entries of episodes_, keyed by cause. open records an
 * episode and emits its start; close emits its end with the blind length and removes it. Each
 * caller checks whether its key is already open, so a cause gets one start and one end per
 * episode. Task failures are grouped: tasks whose failure starts chain within blindAfter share one
 * numbered episode, which ends when its last member answers again.
 */
#include "core/health/health_watch.h"

#include <algorithm>
#include <cstdlib>

#include "core/collect/poll_health.h"
#include "core/collect/task_catalogue.h"

namespace vantrell {
namespace {

constexpr const char* kSessionKey = "session";
constexpr const char* kQuoteKey = "quote";
constexpr const char* kJournalKey = "journal";
const std::string kStationPrefix = "station:";
const std::string kTasksPrefix = "tasks:";

// Unknown tasks, and tasks the catalogue does not count toward freshness, never enter tasks_.
bool blindingTask(int task) {
    const TaskInfo* info = findTask(task);
    return info && info->countsTowardFreshness;
}

// Truncates to whole seconds: 1999 ms gives "1".
std::string seconds(std::int64_t ms) { return std::to_string(ms / 1000); }

}  // namespace

std::string HealthNotice::text() const {
    if (!recovered) return "监控中断:" + cause;
    return "监控已恢复:" + cause + ",中断" + seconds(blindMs) + "秒";
}

void HealthWatch::onPoll(int task, const std::string& error, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // A login-page answer marks the session expired only and leaves the task's failing state as it
    // was.
    if (error == kLoginPageError) {
        // The start time is set only when the set goes from empty to non-empty, so it is the first
        // expiry of the current run.
        if (expired_.empty()) expiredSinceMs_ = nowMs;
        expired_.insert(task);
        return;
    }
    // Any answered poll clears its task from expired_, even a task that does not count toward
    // freshness; any other error leaves it there.
    if (error.empty()) expired_.erase(task);
    if (!blindingTask(task)) return;
    TaskState& t = tasks_[task];
    if (error.empty()) {
        t.failing = false;
        return;
    }
    // sinceMs keeps the first failure of a run, so repeated failures do not push back the
    // blindAfter wait.
    if (!t.failing) t.sinceMs = nowMs;
    t.failing = true;
    t.error = error;
}

void HealthWatch::onQuoteTime(const std::string& time, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // Every answer counts for checkQuote's answering test; the change time moves only on the first
    // time or when the quote's time text differs.
    quoteAnsweredMs_ = nowMs;
    if (quoteChangedMs_ && time == quoteTime_) return;
    quoteTime_ = time;
    quoteChangedMs_ = nowMs;
}

void HealthWatch::onJournalWrite(bool failing, const std::string& reason, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (!failing) {
        journalFailingSinceMs_.reset();
        return;
    }
    // The start stays at the first failing report of a run; the reason is refreshed on each
    // report.
    if (!journalFailingSinceMs_) journalFailingSinceMs_ = nowMs;
    journalFault_ = reason;
}

void HealthWatch::onStations(const std::vector<StationSeen>& others, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    stationsHeardMs_ = nowMs;
    // stations_ is rebuilt from the latest rows, so a station missing from them is dropped. A new
    // station, or one whose lastSeen changed, is stamped now; otherwise it keeps its earlier
    // changedMs.
    std::map<std::string, StationState> seen;
    for (const StationSeen& s : others) {
        StationState state;
        const auto was = stations_.find(s.station);
        const bool moved = was == stations_.end() || was->second.lastSeen != s.lastSeen;
        state.lastSeen = s.lastSeen;
        state.changedMs = moved ? nowMs : was->second.changedMs;
        state.running = s.running;
        seen.emplace(s.station, std::move(state));
    }
    stations_ = std::move(seen);
}

std::vector<HealthNotice> HealthWatch::check(std::int64_t nowMs, const LocalDateTime& local) {
    std::lock_guard lock(mutex_);
    std::vector<HealthNotice> out;
    // The session episode is dated from the first expiry, or from now if no start was recorded.
    if (!expired_.empty() && !episodes_.count(kSessionKey))
        open(kSessionKey, "会话已过期，请重新登录", expiredSinceMs_.value_or(nowMs), out);
    else if (expired_.empty() && episodes_.count(kSessionKey))
        close(kSessionKey, nowMs, out);
    checkTasks(nowMs, out);
    checkQuote(nowMs, local, out);
    checkJournal(nowMs, out);
    checkStations(out);
    return out;
}

bool HealthWatch::interrupted() const {
    std::lock_guard lock(mutex_);
    return !episodes_.empty();
}

void HealthWatch::checkTasks(std::int64_t nowMs, std::vector<HealthNotice>& out) {
    // Members that answer leave their episode; an episode without members is over.
    for (auto& [index, t] : tasks_) {
        if (t.failing || !t.episode) continue;
        // at() relies on every task with an episode number having that episode open.
        auto& ep = episodes_.at(kTasksPrefix + std::to_string(*t.episode));
        ep.tasks.erase(index);
        if (ep.tasks.empty()) close(kTasksPrefix + std::to_string(*t.episode), nowMs, out);
        t.episode.reset();
    }
    // Failures that start within blindAfter of one another are one outage: a task failing for
    // blindAfter joins the open episode of such a failure, or starts one with every other
    // unassigned task failing in such a chain.
    const auto nearAny = [this](const std::vector<std::int64_t>& starts, std::int64_t since) {
        return std::any_of(starts.begin(), starts.end(), [this, since](std::int64_t s) {
            return std::abs(s - since) <= options_.blindAfterMs;
        });
    };
    // Example with blindAfter 60s: A fails at 0 and B at 50s. At 60s A qualifies and starts an
    // episode, and the chain pulls in B even though B has failed only 10s. If C fails at 100s, at
    // 160s C joins that episode because 100 is within 60 of B's 50.
    for (auto& [index, t] : tasks_) {
        if (!t.failing || t.episode || nowMs - t.sinceMs < options_.blindAfterMs) continue;
        for (auto& [key, ep] : episodes_) {
            if (!key.starts_with(kTasksPrefix)) continue;
            if (!nearAny(ep.failStarts, t.sinceMs)) continue;
            ep.tasks.insert(index);
            ep.failStarts.push_back(t.sinceMs);
            t.episode = std::stoi(key.substr(kTasksPrefix.size()));
            break;
        }
        if (t.episode) continue;
        const int number = nextTaskEpisode_++;
        Episode ep;
        ep.tasks = {index};
        ep.failStarts = {t.sinceMs};
        t.episode = number;
        // The chain repeats until a pass adds nobody, because each new member's start can reach
        // tasks the earlier starts could not.
        for (bool grew = true; grew;) {
            grew = false;
            for (auto& [other, o] : tasks_) {
                if (!o.failing || o.episode) continue;
                if (!nearAny(ep.failStarts, o.sinceMs)) continue;
                ep.tasks.insert(other);
                ep.failStarts.push_back(o.sinceMs);
                o.episode = number;
                grew = true;
            }
        }
        // The cause names the task when there is one member and a count otherwise, and carries the
        // error of the task that opened the episode.
        ep.cause = ep.tasks.size() == 1 ? taskLogName(index) + "采集失败 " + t.error
                                        : std::to_string(ep.tasks.size()) + "项采集失败 " + t.error;
        // The episode dates from its earliest member failure, so the recovery length counts from
        // there.
        ep.sinceMs = *std::min_element(ep.failStarts.begin(), ep.failStarts.end());
        const std::string key = kTasksPrefix + std::to_string(number);
        // The notice is pushed here instead of through open() because this episode also carries
        // its members and failure starts.
        out.push_back({false, key, ep.cause, 0});
        episodes_[key] = std::move(ep);
    }
}

void HealthWatch::checkQuote(std::int64_t nowMs, const LocalDateTime& local,
                             std::vector<HealthNotice>& out) {
    const bool isOpen = episodes_.count(kQuoteKey) > 0;
    // Nothing is judged until a first quote time has arrived.
    if (!quoteChangedMs_) return;
    if (isOpen) {
        // Any new quote time after the episode's start ends it, since the episode starts at the
        // last change.
        if (*quoteChangedMs_ > episodes_.at(kQuoteKey).sinceMs) close(kQuoteKey, nowMs, out);
        return;
    }
    // Only a quote that keeps answering is stale; one that fails is a failing task.
    const bool answering = nowMs - quoteAnsweredMs_ < options_.blindAfterMs;
    // Outside trading hours no episode opens, but an open one still ends only when the quote
    // moves.
    if (answering && nowMs - *quoteChangedMs_ >= options_.quoteStaleMs &&
        options_.hours.open(local))
        open(kQuoteKey, "行情" + seconds(options_.quoteStaleMs) + "秒未更新", *quoteChangedMs_,
             out);
}

void HealthWatch::checkJournal(std::int64_t nowMs, std::vector<HealthNotice>& out) {
    const bool isOpen = episodes_.count(kJournalKey) > 0;
    // The journal episode closes as soon as a write succeeds, but opens only after blindAfter of
    // continuous failure.
    if (isOpen && !journalFailingSinceMs_) close(kJournalKey, nowMs, out);
    if (!isOpen && journalFailingSinceMs_ &&
        nowMs - *journalFailingSinceMs_ >= options_.blindAfterMs)
        open(kJournalKey, "报警记录写入失败 " + journalFault_, *journalFailingSinceMs_, out);
}

void HealthWatch::checkStations(std::vector<HealthNotice>& out) {
    // Judged by when this station last heard the rows, so that its own silence (a journal it
    // cannot read) does not make the others look silent.
    for (auto it = episodes_.begin(); it != episodes_.end();) {
        const std::string key = it->first;
        // The iterator is advanced before close(), because close() erases this entry.
        ++it;
        if (!key.starts_with(kStationPrefix)) continue;
        const auto s = stations_.find(key.substr(kStationPrefix.size()));
        // A station that disappears, stops running, or moves after the episode began ends its
        // episode, timed at stationsHeardMs_ rather than now.
        if (s == stations_.end() || !s->second.running ||
            s->second.changedMs > episodes_.at(key).sinceMs)
            close(key, stationsHeardMs_, out);
    }
    for (const auto& [name, s] : stations_) {
        const std::string key = kStationPrefix + name;
        const std::int64_t silentMs = stationsHeardMs_ - s.changedMs;
        if (!s.running || episodes_.count(key) || silentMs < options_.stationSilentMs) continue;
        // The episode is dated from the station's last change, so its length includes the silence
        // before the threshold.
        open(key, "站点" + name + " " + seconds(silentMs) + "秒无心跳", s.changedMs, out);
    }
}

void HealthWatch::open(const std::string& key, std::string cause, std::int64_t sinceMs,
                       std::vector<HealthNotice>& out) {
    Episode ep;
    ep.cause = cause;
    ep.sinceMs = sinceMs;
    // open() overwrites any entry under the same key, so callers check first.
    episodes_[key] = std::move(ep);
    out.push_back({false, key, std::move(cause), 0});
}

void HealthWatch::close(const std::string& key, std::int64_t nowMs,
                        std::vector<HealthNotice>& out) {
    const auto it = episodes_.find(key);
    // Closing a key that is not open emits nothing.
    if (it == episodes_.end()) return;
    out.push_back(
        {true, key, it->second.cause, std::max<std::int64_t>(0, nowMs - it->second.sinceMs)});
    episodes_.erase(it);
}

}  // namespace vantrell
