#pragma once

#include <atomic>
#include <memory>

#include "core/journal/journal_store.h"

namespace vantrell::testing {

// The faults a FaultyJournalStore shows, set by the test from any thread.
struct JournalFaults {
    std::atomic<bool> down{false};    // every call fails, as with the server stopped
    std::atomic<int> lostCommits{0};  // this many commits succeed but report failure
};

// A journal connection that passes every call to another one and fails when told: while down
// every call throws JournalError; a lost commit commits, then throws as if the connection had
// dropped while COMMIT's answer was on its way.
class FaultyJournalStore : public JournalStore {
  public:
    FaultyJournalStore(std::unique_ptr<JournalStore> inner, JournalFaults& faults)
        : inner_(std::move(inner)), faults_(faults) {}

    void transaction(const std::function<void()>& body) override;
    long long insert(const JournalRow& row) override;
    void repeat(long long id, const std::string& lastAt, long long count) override;
    void addWebhookResult(long long id, const std::string& outcome) override;
    long long handle(const std::vector<long long>& ids, const AlarmAction& action) override;
    std::vector<AlarmAction> actions(long long alarmId, const std::string& since) override;
    long long prune(const std::string& beforeDay,
                    const std::optional<std::string>& station) override;
    void putSample(const SampleRow& sample) override;
    void eachSample(const std::string& day,
                    const std::function<void(const SampleRow&)>& visit) override;
    void heartbeat(const StationBeat& beat) override;
    std::vector<StationBeat> stations() override;
    void putIpPlace(const IpPlaceRow& row) override;
    std::vector<IpPlaceRow> ipPlacesSince(std::int64_t sinceUtc) override;
    std::vector<JournalRow> rows(const JournalFilter& filter) override;
    long long unacknowledgedOn(const std::string& day) override;
    std::string changeStamp() override;
    int schemaVersion() override;
    long long execute(const std::string& sql, const std::vector<std::string>& params) override;
    std::vector<std::vector<std::string>> select(const std::string& sql,
                                                 const std::vector<std::string>& params) override;

  private:
    JournalStore& live();  // throws while down

    std::unique_ptr<JournalStore> inner_;
    JournalFaults& faults_;
};

}  // namespace vantrell::testing
