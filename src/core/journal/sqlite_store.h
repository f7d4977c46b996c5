#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/journal/journal_store.h"

struct sqlite3;

namespace vantrell {

// The journal in a SQLite file (WAL mode), created with its folder on first open.
class SqliteStore : public JournalStore {
  public:
    // Throws JournalCorrupt when the file is not a journal database, JournalError otherwise.
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void transaction(const std::function<void()>& body) override;
    long long insert(const JournalRow& row) override;
    void repeat(long long id, const std::string& lastAt, long long count) override;
    void addWebhookResult(long long id, const std::string& outcome) override;
    long long acknowledge(const std::vector<long long>& ids, const std::string& at,
                          const std::string& by) override;
    long long prune(const std::string& beforeDay) override;
    void putSample(const SampleRow& sample) override;
    void eachSample(const std::string& day,
                    const std::function<void(const SampleRow&)>& visit) override;
    std::vector<JournalRow> rows(const JournalFilter& filter) override;
    long long unacknowledgedOn(const std::string& day) override;
    std::string changeStamp() override;
    int schemaVersion() override;

    // Runs SQL statements without parameters (tests build older schemas with it).
    void exec(const std::string& sql);

  private:
    class Statement;
    Statement& prepared(const char* sql);
    void migrate();

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// The file holds no journal database (damaged or foreign).
class JournalCorrupt : public JournalError {
  public:
    using JournalError::JournalError;
};

// Opens the journal file; a damaged file is moved aside to "<name>.damaged-<time>" and a fresh
// journal takes its place. note receives one line naming what happened to it.
std::unique_ptr<SqliteStore> openSqliteJournal(const std::filesystem::path& file,
                                               const std::function<void(const std::string&)>& note);

}  // namespace vantrell
