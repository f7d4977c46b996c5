#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/journal/journal_file.h"
#include "core/journal/journal_sql.h"
#include "core/journal/journal_store.h"

struct sqlite3;

namespace vantrell {

class JournalFileLock;

// How a connection opens the journal's file.
enum class SqliteAccess {
    ReadWrite,  // creates the file with its folder and migrates an older schema
    ReadOnly,   // the file must exist at this release's schema; nothing is written
};

// The journal in a SQLite file (WAL mode). A connection that writes holds the file's lock
// (JournalFileLock) alone while it opens and shared while it writes, and checks before each
// write and each read that the path still names the file it opened: a file set aside as
// damaged meanwhile fails with JournalReplaced, never taking rows that belong in the journal.
class SqliteStore : public JournalStore {
  public:
    // Throws JournalForeign for a file that is not an SQLite database (it is left as it is),
    // JournalCorrupt for a damaged one, JournalError otherwise.
    explicit SqliteStore(const std::filesystem::path& file,
                         SqliteAccess access = SqliteAccess::ReadWrite);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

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

    // Runs SQL statements without parameters (tests build older schemas with it).
    void exec(const std::string& sql);

  private:
    class Statement;
    Statement& prepared(const char* sql);
    // Runs a statement of text parameters; returns how many rows it changed.
    long long change(const journal_sql::Query& query);
    void open(SqliteAccess access);
    void checkReadable();
    void migrate();
    void inTransaction(const std::function<void()>& body);
    // Throws JournalReplaced when the path no longer names the file opened.
    void checkStillThere() const;
    // Closes the connection; not the journal-wide close(), which a SQLite store leaves alone.
    void closeDb() noexcept;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::unique_ptr<JournalFileLock> lock_;  // none for a read-only connection
    std::optional<FileIdentity> opened_;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// The file is an SQLite database, but damaged. file is the damaged file, when known.
class JournalCorrupt : public JournalError {
  public:
    explicit JournalCorrupt(const std::string& what, std::optional<FileIdentity> file = {})
        : JournalError(what), file_(file) {}
    const std::optional<FileIdentity>& file() const { return file_; }

  private:
    std::optional<FileIdentity> file_;
};

// The file is not an SQLite database at all: it is refused and left as it is.
class JournalForeign : public JournalError {
  public:
    using JournalError::JournalError;
};

// The path no longer names the file the connection opened (it was set aside as damaged).
class JournalReplaced : public JournalError {
  public:
    using JournalError::JournalError;
};

}  // namespace vantrell
