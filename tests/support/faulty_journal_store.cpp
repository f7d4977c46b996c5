/*
 * Wraps another JournalStore and sends every call through live(). While the shared faults say
 * down, live() throws JournalError before the inner store is touched. transaction also simulates
 * lost commits: the inner transaction completes, then an error is thrown anyway. The test can
 * change the faults between calls, and the next call sees the change.
 */
#include "support/faulty_journal_store.h"

namespace vantrell::testing {

// The fault is checked on each call rather than once, so taking the server down mid-test affects
// the very next call.
JournalStore& FaultyJournalStore::live() {
    if (faults_.down)
        throw JournalError("报警记录服务器: server closed the connection unexpectedly");
    return *inner_;
}

// When down, the throw comes before anything commits. A lost commit instead lets the body commit
// through the inner store, so the data is saved although the caller sees an error, and any retry
// will meet rows that already exist.
void FaultyJournalStore::transaction(const std::function<void()>& body) {
    live().transaction(body);
    if (faults_.lostCommits > 0) {
        // Each lost commit uses up one count; once the count reaches zero, transactions succeed
        // normally again.
        --faults_.lostCommits;
        throw JournalError("报警记录服务器: server closed the connection unexpectedly");
    }
}

// This and each method below forward unchanged to the inner store, so the only fault they show is
// down.
long long FaultyJournalStore::insert(const JournalRow& row) { return live().insert(row); }

void FaultyJournalStore::repeat(long long id, const std::string& lastAt, long long count) {
    live().repeat(id, lastAt, count);
}

void FaultyJournalStore::addWebhookResult(long long id, const std::string& outcome) {
    live().addWebhookResult(id, outcome);
}

long long FaultyJournalStore::handle(const std::vector<long long>& ids, const AlarmAction& action) {
    return live().handle(ids, action);
}

std::vector<AlarmAction> FaultyJournalStore::actions(long long alarmId, const std::string& since) {
    return live().actions(alarmId, since);
}

long long FaultyJournalStore::prune(const std::string& beforeDay,
                                    const std::optional<std::string>& station) {
    return live().prune(beforeDay, station);
}

void FaultyJournalStore::putSample(const SampleRow& sample) { live().putSample(sample); }

void FaultyJournalStore::eachSample(const std::string& day,
                                    const std::function<void(const SampleRow&)>& visit) {
    live().eachSample(day, visit);
}

void FaultyJournalStore::heartbeat(const StationBeat& beat) { live().heartbeat(beat); }

std::vector<StationBeat> FaultyJournalStore::stations() { return live().stations(); }

void FaultyJournalStore::putIpPlace(const IpPlaceRow& row) { live().putIpPlace(row); }

std::vector<IpPlaceRow> FaultyJournalStore::ipPlacesSince(std::int64_t sinceUtc) {
    return live().ipPlacesSince(sinceUtc);
}

std::vector<JournalRow> FaultyJournalStore::rows(const JournalFilter& filter) {
    return live().rows(filter);
}

long long FaultyJournalStore::unacknowledgedOn(const std::string& day) {
    return live().unacknowledgedOn(day);
}

std::string FaultyJournalStore::changeStamp() { return live().changeStamp(); }

int FaultyJournalStore::schemaVersion() { return live().schemaVersion(); }

long long FaultyJournalStore::execute(const std::string& sql,
                                      const std::vector<std::string>& params) {
    return live().execute(sql, params);
}

std::vector<std::vector<std::string>> FaultyJournalStore::select(
    const std::string& sql, const std::vector<std::string>& params) {
    return live().select(sql, params);
}

}  // namespace vantrell::testing
