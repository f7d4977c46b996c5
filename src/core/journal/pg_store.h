#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/journal_store.h"
#include "core/journal/pg_target.h"

struct pg_cancel;
struct pg_conn;
struct pg_result;

namespace vantrell {

// The journal on a PostgreSQL server, shared by several monitors. No statement waits for ever:
// the session has statement and lock time-outs and TCP keepalives, and close() cancels the
// statement in flight.
class PgStore : public JournalStore {
  public:
    // How long close() waits for the server to cancel the statement before it ends the wait on
    // the connection itself.
    static constexpr std::chrono::milliseconds kCancelGrace{1000};

    // Connects and creates or migrates the schema (one monitor at a time).
    explicit PgStore(const PgTarget& target);
    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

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
    // Asks the server to cancel the statement in flight (PQcancel); one the server does not
    // end within kCancelGrace (it vanished) is ended on this side.
    void close() override;

    // Runs SQL without parameters (tests build older schemas with it).
    void exec(const std::string& sql);

  private:
    struct Result;
    Result run(const std::string& sql, const std::vector<std::string>& params);
    // As run, with NULL for the empty parameters.
    Result runNullable(const std::string& sql,
                       const std::vector<std::optional<std::string>>& params);
    void migrate();
    // Marks a statement in flight for close(); throws once closed.
    void startStatement();
    void endStatement();

    pg_conn* conn_ = nullptr;
    bool inTransaction_ = false;

    // Shared with close().
    std::mutex stateMutex_;
    std::condition_variable idle_;
    bool busy_ = false;
    bool closed_ = false;
    pg_cancel* cancel_ = nullptr;  // handed to the thread that sends the cancel request
    int socket_ = -1;
};

// The libpq parameters a PgStore connects with: every one the address gives (sslmode,
// sslrootcert, target_session_attrs, …), the session's encoding UTF-8, statement and lock
// time-outs ahead of the address's own "options", and where the address gives none, the
// program's name, a connect time-out and TCP keepalives.
PgTarget pgConnectParams(const PgTarget& target);

}  // namespace vantrell
