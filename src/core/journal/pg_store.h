#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/journal/journal_store.h"
#include "core/journal/pg_target.h"

struct pg_conn;
struct pg_result;

namespace vantrell {

// The journal on a PostgreSQL server, shared by several monitors.
class PgStore : public JournalStore {
  public:
    // Connects and creates or migrates the schema (one monitor at a time).
    explicit PgStore(const PgTarget& target);
    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

    void transaction(const std::function<void()>& body) override;
    long long insert(const JournalRow& row) override;
    void repeat(long long id, const std::string& lastAt, long long added) override;
    void addWebhookResult(long long id, const std::string& outcome) override;
    long long acknowledge(const std::vector<long long>& ids, const std::string& at,
                          const std::string& by) override;
    long long prune(const std::string& beforeDay,
                    const std::optional<std::string>& station) override;
    void putSample(const SampleRow& sample) override;
    void eachSample(const std::string& day,
                    const std::function<void(const SampleRow&)>& visit) override;
    std::vector<JournalRow> rows(const JournalFilter& filter) override;
    long long unacknowledgedOn(const std::string& day) override;
    std::string changeStamp() override;
    int schemaVersion() override;

    // Runs SQL without parameters (tests build older schemas with it).
    void exec(const std::string& sql);

  private:
    struct Result;
    Result run(const std::string& sql, const std::vector<std::string>& params);
    // As run, with NULL for the empty parameters.
    Result runNullable(const std::string& sql,
                       const std::vector<std::optional<std::string>>& params);
    void migrate();

    pg_conn* conn_ = nullptr;
    bool inTransaction_ = false;
};

// The libpq parameters a PgStore connects with: every one the address gives (sslmode,
// sslrootcert, target_session_attrs, …), the session's encoding UTF-8, and where the address
// gives none, the program's name and a connect time-out.
PgTarget pgConnectParams(const PgTarget& target);

}  // namespace vantrell
