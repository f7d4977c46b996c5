/*
 * Keeps the journal in a local SQLite file, opened read-write by a monitor or read-only by a
 * reader. For writing, the constructor checks the file's content, creates its folder, and opens
 * and migrates the file while holding a JournalFileLock exclusively. Later transactions and the
 * destructor take that lock shared. Statements with fixed SQL are prepared once and cached by the
 * address of their text, while SQL built per call is prepared and finalized each time. Every
 * transaction and most reads first compare the file's identity with the one recorded at opening,
 * so a file replaced under the same path raises JournalReplaced.
 */
#include "core/journal/sqlite_store.h"

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>
#include <unordered_map>

#include <sqlite3.h>

#include "core/journal/journal_file_lock.h"
#include "core/journal/journal_sql.h"

namespace vantrell {
namespace {

[[noreturn]] void fail(sqlite3* db, int code, const std::string& what) {
    // The message comes from the connection when there is one, otherwise from the code alone.
    const std::string text = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    // Extended result codes are turned on at opening, so the low byte gives the primary code. A
    // file that is no database or is corrupt raises JournalCorrupt; every other failure raises
    // JournalError.
    const int primary = code & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) throw JournalCorrupt(text);
    throw JournalError(text);
}

std::string column(sqlite3_stmt* s, int i) {
    // A NULL column reads as an empty string.
    const auto* p = sqlite3_column_text(s, i);
    return p ? reinterpret_cast<const char*>(p) : std::string();
}

std::optional<double> figure(sqlite3_stmt* s, int i) {
    // NULL reads as 0.0: the type is asked only then (a day of samples a second asks 777600
    // figures on opening).
    const double v = sqlite3_column_double(s, i);
    if (v == 0 && sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
    return v;
}

}  // namespace

// Owns one prepared statement of db and finalizes it on destruction. A failure in prepare, bind or
// step throws through fail with the connection's message.
class SqliteStore::Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) fail(db, rc, "报警记录数据库语句");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be bound.
        check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, long long v) {
        check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    Statement& bind(int i, const std::optional<double>& v) {
        // An empty optional binds NULL, so a missing figure is never stored as 0.
        check(v ? sqlite3_bind_double(stmt_, i, *v) : sqlite3_bind_null(stmt_, i));
        return *this;
    }
    // True while a row is ready.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // The code is taken before sqlite3_reset, so the failure of this step is the one reported.
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_reset(stmt_);
        fail(db_, code, "报警记录数据库");
    }
    // Steps to the end, ignoring any rows, then resets the statement for its next use.
    void run() {
        while (step()) {
        }
        reset();
    }
    // Clearing the bindings as well means a cached statement never carries a value into its next
    // use.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, rc, "报警记录数据库参数");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Keyed by pointer, not by text: only the same string constant finds its statement again. That is
// why only fixed SQL, such as the journal_sql constants, goes through prepared().
struct SqliteStore::Cache {
    std::unordered_map<const char*, std::unique_ptr<Statement>> statements;
};

SqliteStore::SqliteStore(const std::filesystem::path& file, SqliteAccess access)
    : file_(file), cache_(std::make_unique<Cache>()) {
    const JournalFileContent content = journalFileContent(file);
    // A file that exists but holds something other than SQLite is refused before anything opens or
    // changes it.
    if (content == JournalFileContent::Other)
        throw JournalForeign("报警记录文件不是SQLite数据库,未作改动: " + file.string());
    // A read-only store takes no lock, creates nothing and never migrates.
    if (access == SqliteAccess::ReadOnly) {
        if (content == JournalFileContent::Missing)
            throw JournalError("找不到报警记录文件 " + file.string());
        open(access);
        return;
    }
    std::error_code ec;
    // A failure to create the folder is ignored here and left to the open below to report.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    lock_ = std::make_unique<JournalFileLock>(file);
    // Alone: connections that create the file or turn on its write-ahead log at once fail with
    // "database is locked" rather than wait.
    std::unique_lock held(*lock_);
    open(access);
}

void SqliteStore::open(SqliteAccess access) {
    // Only a read-write open may create the file.
    const int flags = access == SqliteAccess::ReadOnly ? SQLITE_OPEN_READONLY
                                                       : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc =
        sqlite3_open_v2(file_.string().c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails, so its message is read before the
        // handle is closed.
        const std::string text =
            "无法打开报警记录 " + file_.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "");
        sqlite3_close(db_);
        db_ = nullptr;
        throw JournalError(text);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 5000 ms for another connection's lock before failing as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        if (access == SqliteAccess::ReadOnly) {
            checkReadable();
            return;
        }
        // The write-ahead log lets readers go on while a writer commits.
        exec("PRAGMA journal_mode=WAL");
        // Every commit reaches the disk before the writer goes on: an alarm once written is
        // not lost to a power cut.
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA mmap_size=268435456");
        migrate();
        // The identity is recorded only after a successful migration. checkStillThere compares
        // against it from then on.
        opened_ = fileIdentity(file_);
    } catch (const JournalCorrupt& e) {
        // Still under the lock: the path names the file that failed.
        const auto damaged = fileIdentity(file_);
        closeDb();
        throw JournalCorrupt(e.what(), damaged);
    } catch (...) {
        closeDb();
        throw;
    }
}

// A read-only open cannot migrate, so a file whose schema is older than kJournalSchemaVersion is
// refused with its version number. Any error while reading the version is reported with the file
// name.
void SqliteStore::checkReadable() {
    int version = 0;
    try {
        version = schemaVersion();
    } catch (const JournalError& e) {
        throw JournalError("无法读取报警记录 " + file_.string() + ": " + e.what());
    }
    if (version < kJournalSchemaVersion)
        throw JournalError("无法读取报警记录 " + file_.string() + ": 版本较旧(" +
                           std::to_string(version) + "),请先用监控程序打开一次");
}

void SqliteStore::closeDb() noexcept {
    // Statements are finalized first, because sqlite3_close will not close a connection that still
    // has statements.
    cache_->statements.clear();
    sqlite3_close(db_);
    db_ = nullptr;
}

SqliteStore::~SqliteStore() {
    if (!db_) return;
    // Closing the last connection of a file deletes its -wal and -shm by name, unless SQLite
    // sees the file was moved: under the lock, no file is moved meanwhile.
    std::shared_lock<JournalFileLock> held;
    try {
        // If the lock cannot be taken, the connection is still closed, without the lock.
        if (lock_) held = std::shared_lock(*lock_);
    } catch (const std::exception&) {
    }
    closeDb();
}

void SqliteStore::checkStillThere() const {
    // Only a read-write store has a lock and a recorded identity, so a read-only store never fails
    // this check.
    if (lock_ && fileIdentity(file_) != opened_)
        throw JournalReplaced("报警记录文件已被另存,重新打开: " + file_.string());
}

void SqliteStore::exec(const std::string& sql) {
    char* err = nullptr;
    // The error text from sqlite3_exec is dropped; the connection's own message is used through
    // fail.
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        fail(db_, sqlite3_extended_errcode(db_), "报警记录数据库 " + file_.string());
}

SqliteStore::Statement& SqliteStore::prepared(const char* sql) {
    auto& s = cache_->statements[sql];
    if (!s) s = std::make_unique<Statement>(db_, sql);
    return *s;
}

// The shared lock keeps a holder of the exclusive lock from creating the file or turning on its
// log while the body runs. The identity check runs under it. Corruption is raised again with the
// identity of the opened file.
void SqliteStore::transaction(const std::function<void()>& body) {
    std::shared_lock<JournalFileLock> held;
    if (lock_) held = std::shared_lock(*lock_);
    checkStillThere();
    try {
        inTransaction(body);
    } catch (const JournalCorrupt& e) {
        throw JournalCorrupt(e.what(), opened_);
    }
}

void SqliteStore::inTransaction(const std::function<void()>& body) {
    // BEGIN IMMEDIATE takes the write lock at once, so a busy file waits or fails at the start,
    // not partway through the body.
    exec("BEGIN IMMEDIATE");
    try {
        body();
        exec("COMMIT");
    } catch (...) {
        // ROLLBACK's own result is ignored, so the exception from the body is the one that
        // propagates.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteStore::migrate() {
    inTransaction([this] {
        // Created first so that schemaVersion(), evaluated after it, reads 0 on a new file.
        // journal_sql::migrate is given SQLite's spelling of an auto-increment key and of a table
        // without rowids.
        exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        journal_sql::migrate([this](const std::string& sql) { exec(sql); }, schemaVersion(),
                             "INTEGER PRIMARY KEY AUTOINCREMENT", " WITHOUT ROWID");
    });
}

int SqliteStore::schemaVersion() {
    // coalesce turns an empty table into version 0.
    auto& s = prepared("SELECT coalesce(max(version), 0) FROM schema_version");
    int v = s.step() ? sqlite3_column_int(s.get(), 0) : 0;
    s.reset();
    return v;
}

long long SqliteStore::insert(const JournalRow& row) {
    prepared(journal_sql::kInsert)
        .bind(1, row.at)
        .bind(2, row.kind)
        .bind(3, row.text)
        .bind(4, row.customer)
        .bind(5, row.sms)
        .bind(6, row.smsResult)
        .bind(7, row.lastAt.empty() ? row.at : row.lastAt)
        .bind(8, row.count)
        .bind(9, row.station)
        .bind(10, row.eventKey)
        .bind(11, row.silencedBy)
        .run();
    // When the insert writes no row, the id of the alarm already recorded for the same eventKey is
    // returned, or 0 if none is found.
    if (sqlite3_changes(db_) > 0) return sqlite3_last_insert_rowid(db_);
    auto& known = prepared(journal_sql::kAlarmOfEvent).bind(1, row.eventKey);
    const long long id = known.step() ? sqlite3_column_int64(known.get(), 0) : 0;
    known.reset();
    return id;
}

void SqliteStore::repeat(long long id, const std::string& lastAt, long long count) {
    prepared(journal_sql::kRepeat).bind(1, lastAt).bind(2, count).bind(3, id).run();
}

void SqliteStore::addWebhookResult(long long id, const std::string& outcome) {
    prepared(journal_sql::kAddWebhookResult).bind(1, outcome).bind(2, id).run();
}

long long SqliteStore::change(const journal_sql::Query& query) {
    // Prepared afresh, not cached, because the query text is built per call. Returns the number of
    // rows changed.
    Statement s(db_, query.sql.c_str());
    for (std::size_t i = 0; i < query.params.size(); ++i)
        s.bind(static_cast<int>(i + 1), query.params[i]);
    s.run();
    return sqlite3_changes(db_);
}

long long SqliteStore::handle(const std::vector<long long>& ids, const AlarmAction& action) {
    // The action is checked before any transaction starts.
    checkAlarmAction(action);
    long long changed = 0;
    transaction([&] {
        changed = 0;
        for (const long long id : ids) {
            const auto h = journal_sql::handling(action, id);
            // A record is written only when its change touched a row, so an id whose change
            // touches nothing gets no record and is not counted.
            if (change(h.change) == 0) continue;
            change(h.record);
            ++changed;
        }
    });
    return changed;
}

std::vector<AlarmAction> SqliteStore::actions(long long alarmId, const std::string& since) {
    checkStillThere();
    const auto q = journal_sql::actions(alarmId, since);
    Statement s(db_, q.sql.c_str());
    for (std::size_t i = 0; i < q.params.size(); ++i) s.bind(static_cast<int>(i + 1), q.params[i]);
    std::vector<AlarmAction> out;
    while (s.step()) {
        auto* st = s.get();
        out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), column(st, 2),
                       column(st, 3), column(st, 4), column(st, 5), column(st, 6), column(st, 7)});
    }
    return out;
}

long long SqliteStore::prune(const std::string& beforeDay,
                             const std::optional<std::string>& station) {
    long long pruned = 0;
    transaction([&] {
        if (station) {
            prepared(journal_sql::kPrune).bind(1, beforeDay).bind(2, *station).run();
        } else {
            prepared(journal_sql::kPruneAll).bind(1, beforeDay).run();
        }
        // Read right after the alarm delete, so pruned counts alarm rows only, never samples or
        // actions.
        pruned = sqlite3_changes(db_);
        // Samples go only when the alarms of every station are pruned. Actions are pruned only
        // when some alarm was removed.
        if (!station) prepared(journal_sql::kPruneSamples).bind(1, beforeDay).run();
        if (pruned > 0) prepared(journal_sql::kPruneActions).run();
    });
    return pruned;
}

void SqliteStore::putSample(const SampleRow& r) {
    // The figures are bound in the table's column order, the same order kSampleFigures gives.
    prepared(journal_sql::kPutSample)
        .bind(1, r.at)
        .bind(2, r.price)
        .bind(3, r.high)
        .bind(4, r.low)
        .bind(5, r.zeroLevel)
        .bind(6, r.pointValue)
        .bind(7, r.totalPl)
        .bind(8, r.floatingPl)
        .bind(9, r.online)
        .bind(10, r.funds)
        .run();
}

void SqliteStore::eachSample(const std::string& day,
                             const std::function<void(const SampleRow&)>& visit) {
    checkStillThere();
    // Binds the day and the day after it.
    auto& s = prepared(journal_sql::kSamplesOn).bind(1, day).bind(2, journal_sql::nextDay(day));
    // visit is handed the same SampleRow each time, so it must copy whatever it keeps.
    try {
        SampleRow r;  // one row reused: its time text keeps its buffer
        while (s.step()) {
            auto* st = s.get();
            const auto* at = sqlite3_column_text(st, 0);
            r.at.assign(at ? reinterpret_cast<const char*>(at) : "");
            for (std::size_t f = 0; f < kSampleFigures.size(); ++f)
                r.*kSampleFigures[f] = figure(st, static_cast<int>(f) + 1);
            visit(r);
        }
    } catch (...) {
        // The cached statement is reset on every path, including a throw from visit, so it is not
        // left in the middle of its rows.
        s.reset();
        throw;
    }
    s.reset();
}

void SqliteStore::heartbeat(const StationBeat& beat) {
    prepared(journal_sql::kHeartbeat)
        .bind(1, beat.station)
        .bind(2, beat.lastSeen)
        .bind(3, static_cast<long long>(beat.lastSeenUtc))
        .bind(4, beat.version)
        .bind(5, beat.state)
        .run();
}

std::vector<StationBeat> SqliteStore::stations() {
    checkStillThere();
    auto& s = prepared(journal_sql::kStations);
    std::vector<StationBeat> out;
    try {
        while (s.step()) {
            auto* st = s.get();
            // Columns are read in StationBeat's field order: station, last seen text, its UTC
            // value, version, state.
            out.push_back({column(st, 0), column(st, 1), sqlite3_column_int64(st, 2), column(st, 3),
                           column(st, 4)});
        }
    } catch (...) {
        s.reset();
        throw;
    }
    s.reset();
    return out;
}

void SqliteStore::putIpPlace(const IpPlaceRow& row) {
    prepared(journal_sql::kPutIpPlace)
        .bind(1, row.address)
        .bind(2, row.place)
        .bind(3, row.lookedUp)
        .bind(4, static_cast<long long>(row.lookedUpUtc))
        .run();
}

std::vector<IpPlaceRow> SqliteStore::ipPlacesSince(std::int64_t sinceUtc) {
    checkStillThere();
    // Prepared on each call rather than cached, and finalized when s goes out of scope.
    Statement s(db_, journal_sql::kIpPlacesSince);
    s.bind(1, static_cast<long long>(sinceUtc));
    std::vector<IpPlaceRow> out;
    while (s.step()) {
        auto* st = s.get();
        out.push_back({column(st, 0), column(st, 1), column(st, 2), sqlite3_column_int64(st, 3)});
    }
    return out;
}

std::vector<JournalRow> SqliteStore::rows(const JournalFilter& filter) {
    checkStillThere();
    const auto q = journal_sql::rows(filter);
    Statement s(db_, q.sql.c_str());
    for (std::size_t i = 0; i < q.params.size(); ++i) s.bind(static_cast<int>(i + 1), q.params[i]);
    std::vector<JournalRow> out;
    while (s.step()) {
        auto* st = s.get();
        JournalRow r;
        r.id = sqlite3_column_int64(st, 0);
        r.at = column(st, 1);
        r.kind = column(st, 2);
        r.text = column(st, 3);
        r.customer = column(st, 4);
        r.sms = column(st, 5);
        r.smsResult = column(st, 6);
        r.acknowledgedAt = column(st, 7);
        r.acknowledgedBy = column(st, 8);
        r.lastAt = column(st, 9);
        // An empty last time reads as the alarm's own time, the same rule insert writes.
        if (r.lastAt.empty()) r.lastAt = r.at;
        r.count = sqlite3_column_int64(st, 10);
        r.station = column(st, 11);
        r.webhookResult = column(st, 12);
        r.outcome = column(st, 13);
        r.note = column(st, 14);
        r.silencedBy = sqlite3_column_int64(st, 15);
        out.push_back(std::move(r));
    }
    return out;
}

long long SqliteStore::unacknowledgedOn(const std::string& day) {
    // Unlike most reads, this does not check the file's identity first.
    auto& s =
        prepared(journal_sql::kUnacknowledgedOn).bind(1, day).bind(2, journal_sql::nextDay(day));
    const long long n = s.step() ? sqlite3_column_int64(s.get(), 0) : 0;
    s.reset();
    return n;
}

std::string SqliteStore::changeStamp() {
    checkStillThere();
    auto& s = prepared(journal_sql::kChangeStamp);
    std::string stamp;
    // Joins the first row's fields, each followed by '/'; no row gives an empty stamp. Example:
    // with two fields reading 3 and 7, the stamp is "3/7/".
    if (s.step())
        for (int i = 0; i < journal_sql::kChangeStampFields; ++i) stamp += column(s.get(), i) + "/";
    s.reset();
    return stamp;
}

long long SqliteStore::execute(const std::string& sql, const std::vector<std::string>& params) {
    // Runs any SQL given, with every parameter bound as text. Returns the number of rows changed.
    checkStillThere();
    Statement s(db_, sql.c_str());
    for (std::size_t i = 0; i < params.size(); ++i) s.bind(static_cast<int>(i + 1), params[i]);
    s.run();
    return sqlite3_changes(db_);
}

std::vector<std::vector<std::string>> SqliteStore::select(const std::string& sql,
                                                          const std::vector<std::string>& params) {
    checkStillThere();
    Statement s(db_, sql.c_str());
    for (std::size_t i = 0; i < params.size(); ++i) s.bind(static_cast<int>(i + 1), params[i]);
    std::vector<std::vector<std::string>> out;
    while (s.step()) {
        // The column count is read per row, and every column is read as text, with NULL as empty.
        const int columns = sqlite3_column_count(s.get());
        auto& row = out.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) row.push_back(column(s.get(), c));
    }
    return out;
}

}  // namespace vantrell
