/*
 * Queues journal entries from the alarm, sample, webhook and settings callers under mutex_, and
 * writes them on the writer's own thread, each batch in one store transaction together with any
 * heartbeat that is due. Every queued entry takes a sequence number in push(), and flush() waits
 * on writtenSeq_, which the thread advances after each committed batch. Repeats of an open episode
 * are folded into the entry still queued for it; otherwise they are queued as an EpisodeRepeat,
 * whose row id is found in the same batch or in episodeRows_. A failed batch goes back to the
 * front of the queue and the connection is reopened on the next attempt. The destructor gives the
 * thread options_.lastAttempt before it closes the store under it.
 */
#include "core/journal/journal_writer.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <random>
#include <utility>
#include <vector>

#include "core/base/clock.h"
#include "core/base/logger.h"
#include "core/journal/journal_sql.h"

namespace vantrell {
namespace {

// Episodes whose row id the writer remembers; older ones have long ended.
constexpr std::size_t kEpisodeMemory = 64;
// Alarms whose row id the writer remembers for the webhooks' outcomes: far more than the
// webhooks can hold back (at most a few minutes of retries).
constexpr std::size_t kEventMemory = 4096;

// 128 random bits in hex: no two writers, on any desk, at any time, share it.
std::string randomRunKey() {
    std::random_device random;
    std::string key;
    // Four draws from random_device, each written as hex and left-padded with zeros to fill the
    // eight-character buffer: a draw of 0x3f adds "0000003f".
    for (int i = 0; i < 4; ++i) {
        char part[8];
        const auto end = std::to_chars(part, part + sizeof part, random(), 16).ptr;
        // part + sizeof part - end is the number of unused buffer characters, which is the number
        // of zeros put in front.
        key += std::string(part + sizeof part - end, '0') + std::string(part, end);
    }
    return key;
}

}  // namespace

JournalWriter::JournalWriter(Connect connect, Logger& logger, Options options)
    : connect_(std::move(connect)),
      logger_(logger),
      options_(std::move(options)),
      runKey_(randomRunKey()) {
    // The thread starts in the body, after connect_, options_ and runKey_ are set, because run()
    // uses all of them.
    startThread([this] { run(); });
}

JournalWriter::~JournalWriter() {
    // Once run() sees the stop, it writes what is queued and the stopped heartbeat, then sets
    // finished_ and notifies written_.
    requestStop();
    std::unique_lock lock(mutex_);
    const bool done = written_.wait_for(lock, options_.lastAttempt, [this] { return finished_; });
    lock.unlock();
    // If the last write still runs after lastAttempt, closing the store under storeMutex_ ends the
    // statement it waits on, so the join does not wait on the database.
    if (!done) {
        std::lock_guard storeLock(storeMutex_);
        if (store_) store_->close();
    }
    joinThread();
}

void JournalWriter::setStore(std::unique_ptr<JournalStore> store) {
    std::lock_guard lock(storeMutex_);
    store_ = std::move(store);
}

void JournalWriter::raise(const AlarmEvent& event) {
    {
        std::lock_guard lock(mutex_);
        // This is the seq the entry would take. push() advances nextSeq_, but a repeat that is
        // merged into a queued entry takes none.
        const std::uint64_t seq = nextSeq_;
        if (event.repeating) {
            const auto open = openEpisodes_.find(event.kind);
            if (open != openEpisodes_.end()) {
                // The count is cumulative, so only the newest queued entry of the episode has to
                // carry it: a third raise sets count 3, whether it lands on the NewAlarm or on a
                // later EpisodeRepeat.
                const long long alarms = ++open->second.alarms;
                if (mergeRepeat(open->second.seq, event.at, alarms)) return;
                // No entry of the episode is still queued (it is in the batch being written, or
                // already written), so the repeat becomes an entry of its own.
                push({seq, EpisodeRepeat{open->second.seq, event.at, alarms}});
                return;
            }
        }
        NewAlarm a;
        a.row.at = event.at;
        a.row.lastAt = event.at;
        a.row.kind = event.kind;
        a.row.text = event.text;
        a.row.customer = event.customer;
        a.row.sms = event.sms;
        a.row.smsResult = event.smsResult;
        a.row.silencedBy = event.silencedBy;
        a.row.station = options_.station;
        // runKey_ differs for each writer and seq differs for each entry, so no two rows share
        // this key.
        a.row.eventKey = runKey_ + "-" + std::to_string(seq);
        a.eventId = event.id;
        if (event.repeating) {
            // The first alarm of a repeating kind opens an episode keyed by kind, and its seq
            // names the row that later repeats update.
            openEpisodes_[event.kind] = {seq, 1};
            a.episode = seq;
        } else if (!event.episode.empty()) {
            // A non-repeating alarm with an episode name becomes the row that the matching
            // recovery updates through episodeEnded().
            causeEpisodes_[event.episode] = seq;
            a.episode = seq;
        }
        push({seq, std::move(a)});
    }
    wake_.notify_one();
}

void JournalWriter::sample(SampleRow row) {
    {
        std::lock_guard lock(mutex_);
        push({nextSeq_, std::move(row)});
    }
    wake_.notify_one();
}

void JournalWriter::ipPlace(IpPlaceRow row) {
    {
        std::lock_guard lock(mutex_);
        // push() evicts the oldest entries, but a place is refused outright when the queue is
        // full, so it never pushes out a queued alarm.
        if (queue_.size() >= options_.capacity) return;
        push({nextSeq_, std::move(row)});
    }
    wake_.notify_one();
}

void JournalWriter::webhookResult(std::uint64_t eventId, std::string outcome) {
    // Event id 0 is never remembered in eventRows_, so an outcome for it could find no row.
    if (eventId == 0) return;
    {
        std::lock_guard lock(mutex_);
        push({nextSeq_, WebhookOutcome{eventId, std::move(outcome)}});
    }
    wake_.notify_one();
}

void JournalWriter::settingChanges(std::vector<SettingChange> changes) {
    if (changes.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& c : changes) {
            c.station = options_.station;
            // Each change takes its own seq, so flush() waits for all of them.
            push({nextSeq_, std::move(c)});
        }
    }
    wake_.notify_one();
}

std::function<void(std::uint64_t, const std::string&)> webhookOutcomesTo(JournalWriter* journal) {
    if (!journal) return {};
    return [journal](std::uint64_t eventId, const std::string& outcome) {
        journal->webhookResult(eventId, outcome);
    };
}

void JournalWriter::conditionEnded(const std::string& kind) {
    std::lock_guard lock(mutex_);
    // The next raise of this kind finds no open episode and starts a new row.
    openEpisodes_.erase(kind);
}

void JournalWriter::episodeEnded(const AlarmEvent& recovery) {
    {
        std::lock_guard lock(mutex_);
        const auto open = causeEpisodes_.find(recovery.episode);
        // A recovery without a remembered cause, whether already ended or never raised here,
        // changes nothing.
        if (open == causeEpisodes_.end()) return;
        const std::uint64_t episode = open->second;
        causeEpisodes_.erase(open);
        // The episode's row keeps its start; last_at becomes the end.
        if (mergeRepeat(episode, recovery.at, 1)) return;
        // The cause's row has already left the queue, so an EpisodeRepeat carries the end time to
        // it through episodeRows_.
        push({nextSeq_, EpisodeRepeat{episode, recovery.at, 1}});
    }
    wake_.notify_one();
}

bool JournalWriter::mergeRepeat(std::uint64_t episode, const std::string& at, long long alarms) {
    // The scan runs from the newest entry, because only the latest queued entry of an episode
    // decides the row's final last_at and count. Entries taken into a batch being written are no
    // longer in queue_.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
        if (auto* a = std::get_if<NewAlarm>(&it->entry); a && a->episode == episode) {
            a->row.lastAt = at;
            a->row.count = alarms;
            return true;
        }
        if (auto* r = std::get_if<EpisodeRepeat>(&it->entry); r && r->episode == episode) {
            r->lastAt = at;
            r->count = alarms;
            return true;
        }
    }
    return false;
}

void JournalWriter::push(Pending p) {
    // nextSeq_ advances with every pushed entry, so nextSeq_ - 1 is always the seq of the newest
    // one.
    ++nextSeq_;
    queue_.push_back(std::move(p));
    // Overflow drops from the front, where the oldest entries are; dropped_ is reported at the
    // next recovery.
    while (queue_.size() > options_.capacity) {
        queue_.pop_front();
        ++dropped_;
    }
}

bool JournalWriter::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The wait covers only the entries pushed before the call; later pushes do not extend it.
    const std::uint64_t target = nextSeq_ - 1;
    return written_.wait_for(lock, timeout, [&] {
        // The second test ends the wait when the target was dropped. For example, with target 10
        // dropped on overflow and writtenSeq_ at 7, the wait still ends once the queue is empty
        // and nothing is in flight.
        return writtenSeq_ >= target || (queue_.empty() && inFlightEnd_ == 0);
    });
}

std::size_t JournalWriter::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void JournalWriter::run() {
    try {
        // A failed first connection is only noted; each pass of the loop reconnects while store_
        // is null.
        setStore(connect_());
    } catch (const std::exception& e) {
        failed(e);
    }
    // This runs once, before the loop, so onIpPlaces gets an empty list when the first connection
    // failed.
    loadIpPlaces();
    pruneDaily();
    std::unique_lock lock(mutex_);
    while (true) {
        // This is checked on each pass, so a heartbeat can fall due even when the queue is empty.
        scheduleBeat();
        if (queue_.empty() && !beatDue_) {
            // The loop stops only when nothing is queued and no beat is due, so the stopped
            // heartbeat that scheduleBeat() set is written first.
            if (stop_) break;
            // The wait ends on new work, on a stop, or when the next heartbeat falls due.
            wake_.wait_until(lock, nextBeat_, [&] { return stop_ || !queue_.empty(); });
            continue;
        }
        std::deque<Pending> batch;
        while (!queue_.empty() && batch.size() < options_.batch) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        const std::optional<std::string> beat = std::exchange(beatDue_, std::nullopt);
        // This tells flush() that the entries up to this seq have left queue_ but are not yet
        // written.
        inFlightEnd_ = batch.empty() ? 0 : batch.back().seq;
        // The store is used without mutex_, so callers keep queuing while a batch is written.
        lock.unlock();
        bool ok = true;
        std::vector<StationBeat> others;
        try {
            // failed() clears store_, so this reconnects after a failure.
            if (!store_) setStore(connect_());
            others = writeBatch(batch, beat);
            noteSuccess();
            pruneDaily();
        } catch (const std::exception& e) {
            ok = false;
            failed(e);
        }
        // onStations and onBeat follow only a committed running heartbeat; the stopped one reads
        // nothing.
        if (ok && beat == kStationRunning && options_.onStations)
            options_.onStations(std::move(others));
        if (ok && beat == kStationRunning && options_.onBeat) beatPass();
        lock.lock();
        inFlightEnd_ = 0;
        if (ok) {
            // An empty batch, such as a heartbeat alone, leaves writtenSeq_ as it is.
            if (!batch.empty()) writtenSeq_ = batch.back().seq;
            written_.notify_all();
            continue;
        }
        // Back to the front of the queue, in order; the oldest go when the queue overflows.
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
        while (queue_.size() > options_.capacity) {
            queue_.pop_front();
            ++dropped_;
        }
        // The failed heartbeat stays due, so it is written with the retried batch.
        if (!beatDue_) beatDue_ = beat;
        // A stopping writer makes no further attempt after a failure; the alarms still queued are
        // counted below.
        if (stop_) break;
        wake_.wait_for(lock, options_.retry, [&] { return stop_; });
    }
    // Alarms only: samples and webhook outcomes share the queue.
    const auto lost = std::count_if(queue_.begin(), queue_.end(), [](const Pending& p) {
        return std::holds_alternative<NewAlarm>(p.entry);
    });
    // Lets the destructor's wait and any flush() return.
    finished_ = true;
    written_.notify_all();
    lock.unlock();
    if (lost > 0) logger_.log("报警记录写入失败:退出时" + std::to_string(lost) + "条报警未能写入");
}

void JournalWriter::scheduleBeat() {
    if (stop_) {
        // The stopped heartbeat replaces a running one that is due, and stopBeatQueued_ keeps it
        // from being scheduled twice.
        if (!std::exchange(stopBeatQueued_, true)) beatDue_ = kStationStopped;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // nextBeat_ starts at the clock's epoch, so the first pass makes a heartbeat due at once.
    if (now < nextBeat_) return;
    beatDue_ = kStationRunning;
    nextBeat_ = now + options_.heartbeatEvery;
}

std::vector<StationBeat> JournalWriter::writeBatch(std::deque<Pending>& batch,
                                                   const std::optional<std::string>& beat) {
    std::vector<StationBeat> others;
    std::vector<std::pair<std::uint64_t, long long>> started, inserted;
    const auto rowOf = [&](std::uint64_t eventId) -> long long {
        // Ids inserted in this batch are checked first, so an outcome queued behind its alarm in
        // the same batch finds the new row. A result of 0 means the row is unknown and the outcome
        // is skipped.
        for (const auto& [event, row] : inserted)
            if (event == eventId) return row;
        const auto known = eventRows_.find(eventId);
        return known == eventRows_.end() ? 0 : known->second;
    };
    store_->transaction([&] {
        // The lists are cleared at the start of the body, so the ids kept are those of its last
        // run.
        started.clear();
        inserted.clear();
        for (const auto& p : batch) {
            if (const auto* sample = std::get_if<SampleRow>(&p.entry)) {
                store_->putSample(*sample);
            } else if (const auto* place = std::get_if<IpPlaceRow>(&p.entry)) {
                store_->putIpPlace(*place);
            } else if (const auto* change = std::get_if<SettingChange>(&p.entry)) {
                store_->addChange(*change);
            } else if (const auto* result = std::get_if<WebhookOutcome>(&p.entry)) {
                if (const long long id = rowOf(result->eventId))
                    store_->addWebhookResult(id, result->outcome);
            } else if (const auto* repeat = std::get_if<EpisodeRepeat>(&p.entry)) {
                long long id = 0;
                // When several rows match, the last one wins, which is the newest row of that
                // episode inserted in this batch.
                for (const auto& [episode, row] : started)
                    if (episode == repeat->episode) id = row;
                if (id == 0) {
                    const auto known = episodeRows_.find(repeat->episode);
                    if (known != episodeRows_.end()) id = known->second;
                }
                // An episode whose first row was dropped has nothing to update.
                if (id != 0) store_->repeat(id, repeat->lastAt, repeat->count);
            } else {
                const auto& alarm = std::get<NewAlarm>(p.entry);
                const long long id = store_->insert(alarm.row);
                if (alarm.episode != 0) started.emplace_back(alarm.episode, id);
                if (alarm.eventId != 0) inserted.emplace_back(alarm.eventId, id);
            }
        }
        if (!beat) return;
        const Clock& clock = Clock::instance();
        // lastSeenUtc is in whole seconds: 12,345 ms gives 12.
        store_->heartbeat({options_.station, formatDateTime(clock.now()), clock.unixMs() / 1000,
                           options_.version, *beat});
        if (*beat != kStationRunning) return;
        others = store_->stations();
        // This station's own row is removed before the list reaches onStations.
        std::erase_if(others,
                      [this](const StationBeat& b) { return b.station == options_.station; });
    });
    // This is reached only after the transaction committed, because a failure throws past it.
    for (const auto& [episode, id] : started) episodeRows_[episode] = id;
    while (episodeRows_.size() > kEpisodeMemory) episodeRows_.erase(episodeRows_.begin());
    for (const auto& [event, id] : inserted) eventRows_[event] = id;
    while (eventRows_.size() > kEventMemory) eventRows_.erase(eventRows_.begin());
    return others;
}

void JournalWriter::beatPass() {
    try {
        // A connection error thrown here shows up in the next write rather than being handled now.
        if (store_) options_.onBeat(*store_);
    } catch (const std::exception&) {
        // The connection's fault shows in the next write, which reconnects and logs it.
    }
}

void JournalWriter::loadIpPlaces() {
    if (!options_.onIpPlaces) return;
    std::vector<IpPlaceRow> places;
    if (store_) {
        const std::int64_t now = Clock::instance().unixMs() / 1000;
        try {
            // With ipPlaceDays 30, this reads the places looked up since now minus 2,592,000
            // seconds.
            places = store_->ipPlacesSince(now - std::int64_t{options_.ipPlaceDays} * 86400);
        } catch (const std::exception& e) {
            failed(e);
        }
    }
    // Called even without a store, with an empty list.
    options_.onIpPlaces(std::move(places));
}

void JournalWriter::pruneDaily() {
    // A keepDays of 0 or less turns pruning off. Without a store, pruning waits for the pass after
    // the next successful batch.
    if (options_.keepDays <= 0 || !store_) return;
    const std::string today = formatDate(Clock::instance().now());
    // lastPruneDay_ is set only on success, so a prune that failed is tried again after a later
    // batch on the same day.
    if (today == lastPruneDay_) return;
    try {
        // With keepDays 90, rows older than the day 90 days before today go; pruneAll leaves out
        // the station filter.
        store_->prune(journal_sql::addDays(today, -options_.keepDays),
                      options_.pruneAll ? std::nullopt : std::optional(options_.station));
        lastPruneDay_ = today;
    } catch (const std::exception& e) {
        failed(e);
    }
}

void JournalWriter::failed(const std::exception& e) {
    // Clearing store_ makes the next attempt reconnect.
    setStore(nullptr);
    std::string reason = e.what();
    try {
        // A true result means the row ids remembered so far belong to another database.
        if (options_.recover && options_.recover(e)) {
            // The rows of those ids are in the file set aside: repeats and outcomes of its
            // alarms have nothing to update in the fresh one.
            episodeRows_.clear();
            eventRows_.clear();
        }
    } catch (const std::exception& r) {
        // When recover() throws, its message replaces the failure's as the reason logged.
        reason = r.what();
    }
    noteFailure(reason);
}

void JournalWriter::noteFailure(const std::string& reason) {
    // Only the first failure in a run of failures logs and calls onWriteHealth.
    if (failing_) return;
    failing_ = true;
    logger_.log("报警记录写入失败:" + reason);
    if (options_.onWriteHealth) options_.onWriteHealth(true, reason);
}

void JournalWriter::noteSuccess() {
    if (!failing_) return;
    failing_ = false;
    long long dropped = 0;
    {
        std::lock_guard lock(mutex_);
        // Entries dropped on overflow since the last report are reported once, then the count is
        // reset.
        dropped = std::exchange(dropped_, 0);
    }
    logger_.log(dropped == 0
                    ? std::string("报警记录写入已恢复")
                    : "报警记录写入已恢复,排队超过上限丢弃最早的" + std::to_string(dropped) + "条");
    if (options_.onWriteHealth) options_.onWriteHealth(false, "");
}

}  // namespace vantrell
