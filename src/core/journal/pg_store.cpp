/*
 * Keeps the journal in PostgreSQL through libpq, with one connection per PgStore. The connection
 * is opened with UTF8, session timeouts and keepalive defaults forced, then migrated under an
 * advisory lock. Every statement goes through runNullable(), which rewrites ? placeholders to $
 * form, passes parameters as text with nullopt as NULL, and brackets the call with
 * startStatement() and endStatement(). That bracket lets close(), called from another thread, see
 * that a statement is running and end it, first with a cancel request and then by shutting the
 * socket. Reads map result columns by position, with SQL NULL read as an empty string or 0.
 */
#include "core/journal/pg_store.h"

#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <libpq-fe.h>

#include "core/base/text_ops.h"
#include "core/journal/journal_sql.h"
#include "core/journal/pg_socket.h"

namespace vantrell {
namespace {

// No statement waits longer than this, nor longer than this for a lock: a table held by another
// session (VACUUM FULL, LOCK) fails the write, which the writer retries, rather than holding
// it (and a close) for ever. An address's own "options" come later and win.
constexpr const char* kSessionTimeouts = "-c statement_timeout=30s -c lock_timeout=5s";

// Any number: serialises schema changes between monitors that start together.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(5318008)";

// "?N" placeholders in PostgreSQL's "$N" form.
std::string pgSql(std::string sql) {
    // Replaces every '?' in the text, so "?1" becomes "$1".
    for (std::size_t i = 0; (i = sql.find('?', i)) != std::string::npos; ++i) sql[i] = '$';
    return sql;
}

// A figure as a parameter: every digit kept, NULL when unknown.
std::optional<std::string> figureText(const std::optional<double>& v) {
    // An empty figure becomes nullopt, which runNullable() sends as SQL NULL.
    if (!v) return std::nullopt;
    return formatExact(*v);
}

std::string trimmed(const char* message) {
    // A null message becomes empty; the trailing newlines and spaces of libpq's messages are
    // stripped.
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// Owns one PGresult, which PQclear frees when the Result goes; the accessors read by row and
// column index.
struct PgStore::Result {
    std::unique_ptr<PGresult, decltype(&PQclear)> r{nullptr, &PQclear};
    int rows() const { return PQntuples(r.get()); }
    std::string text(int row, int col) const {
        // SQL NULL reads as an empty string, so number() returns 0 for it.
        return PQgetisnull(r.get(), row, col) ? std::string() : PQgetvalue(r.get(), row, col);
    }
    long long number(int row, int col) const {
        const std::string t = text(row, col);
        return t.empty() ? 0 : std::stoll(t);
    }
    long long changed() const {
        // PQcmdTuples gives an empty string for commands that report no row count, and that reads
        // as 0.
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::stoll(n) : 0;
    }
};

PgTarget pgConnectParams(const PgTarget& target) {
    PgTarget c;
    // The caller's client_encoding and options are dropped here and set below, so UTF8 and the
    // timeouts always apply.
    for (const auto& [key, value] : target.params)
        if (key != "client_encoding" && key != "options") c.params.emplace_back(key, value);
    // A default is added only when the target's value for that key is empty.
    const auto byDefault = [&](const char* key, const char* value) {
        if (target.value(key).empty()) c.params.emplace_back(key, value);
    };
    c.params.emplace_back("client_encoding", "UTF8");
    const std::string options = target.value("options");
    // The timeouts go first: options "-c search_path=x" become "-c statement_timeout=30s -c
    // lock_timeout=5s -c search_path=x".
    c.params.emplace_back("options",
                          std::string(kSessionTimeouts) + (options.empty() ? "" : " " + options));
    byDefault("application_name", "Vantrell");
    byDefault("connect_timeout", "5");
    // A server that vanished mid-statement (cable, firewall, paused machine) is noticed within
    // about a minute rather than after TCP's retransmissions (a quarter of an hour).
    byDefault("keepalives", "1");
    byDefault("keepalives_idle", "30");
    byDefault("keepalives_interval", "10");
    byDefault("keepalives_count", "3");
    // tcp_user_timeout is in milliseconds, so 30000 is 30 seconds of data left unacknowledged.
    byDefault("tcp_user_timeout", "30000");
    return c;
}

PgStore::PgStore(const PgTarget& target) {
    const PgTarget params = pgConnectParams(target);
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : params.params) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    // libpq reads the key and value arrays up to their null entries.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: a database name is only a name, never a connection string.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    // A null connection means libpq could not allocate one, hence the out-of-memory message.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = trimmed(conn_ ? PQerrorMessage(conn_) : "out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        throw JournalError("无法连接报警记录服务器 " + target.describe() + ": " + why);
    }
    // Both are taken before migrate(), so a close() during migration can already cancel it or shut
    // the socket.
    cancel_ = PQgetCancel(conn_);
    socket_ = PQsocket(conn_);
    try {
        migrate();
    } catch (...) {
        PQfreeCancel(cancel_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgStore::~PgStore() {
    // close() may already have handed cancel_ to its own thread and set it to null.
    PQfreeCancel(cancel_);
    if (conn_) PQfinish(conn_);
}

void PgStore::startStatement() {
    std::lock_guard lock(stateMutex_);
    // After close(), every statement fails at once instead of waiting on the database.
    if (closed_) throw JournalError("报警记录连接已关闭");
    // busy_ tells close() that a statement is running and has to be ended.
    busy_ = true;
}

void PgStore::endStatement() {
    {
        std::lock_guard lock(stateMutex_);
        busy_ = false;
    }
    idle_.notify_all();
}

void PgStore::close() {
    std::unique_lock lock(stateMutex_);
    closed_ = true;
    // Nothing is running, so marking closed_ is enough: the next statement fails in
    // startStatement().
    if (!busy_) return;
    if (cancel_) {
        // The request travels on a connection of its own, which can wait long on a server that
        // vanished: a thread of its own sends it, then frees it.
        std::thread([request = std::exchange(cancel_, nullptr)] {
            char error[256];
            PQcancel(request, error, sizeof error);
            PQfreeCancel(request);
        }).detach();
    }
    // The cancel gets kCancelGrace to work. If the statement still runs after that, shutting the
    // socket makes its wait fail.
    if (idle_.wait_for(lock, kCancelGrace, [this] { return !busy_; })) return;
    endSocketWaits(socket_);
    // Waits without a limit for the statement to return, so the connection is not finished while
    // it is in use.
    idle_.wait(lock, [this] { return !busy_; });
}

PgStore::Result PgStore::run(const std::string& sql, const std::vector<std::string>& params) {
    // Every parameter becomes a non-null text value.
    return runNullable(sql, std::vector<std::optional<std::string>>(params.begin(), params.end()));
}

PgStore::Result PgStore::runNullable(const std::string& sql,
                                     const std::vector<std::optional<std::string>>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    // A nullptr value is SQL NULL to PQexecParams; the pointers stay valid because params outlives
    // the call.
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    Result res;
    startStatement();
    // All parameters are text, with no types, lengths or formats given, and the result comes back
    // as text.
    res.r.reset(PQexecParams(conn_, pgSql(sql).c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0));
    // busy_ is cleared before the status check, so a failing statement still releases close().
    endStatement();
    // A null result counts as a fatal error.
    const auto status = res.r ? PQresultStatus(res.r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw JournalError("报警记录服务器: " + trimmed(PQerrorMessage(conn_)));
    return res;
}

void PgStore::exec(const std::string& sql) { run(sql, {}); }

void PgStore::transaction(const std::function<void()>& body) {
    // A nested call runs inside the outer transaction, so its statements commit or roll back with
    // it.
    if (inTransaction_) {
        body();
        return;
    }
    exec("BEGIN");
    inTransaction_ = true;
    try {
        body();
        // The flag is cleared before COMMIT, so a failing COMMIT goes to the catch and still tries
        // ROLLBACK.
        inTransaction_ = false;
        exec("COMMIT");
    } catch (...) {
        inTransaction_ = false;
        try {
            exec("ROLLBACK");
        } catch (const JournalError&) {
            // Closed or gone: the server rolls back when the connection ends.
        }
        // After the rollback attempt, the error from the body or from COMMIT is rethrown.
        throw;
    }
}

void PgStore::migrate() {
    transaction([this] {
        // The advisory lock is held until the transaction ends, so a second monitor migrating at
        // the same moment waits, then reads the updated schema_version.
        exec(kMigrationLock);
        exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // Passes the current version and PostgreSQL's id column type to the shared migration
        // steps.
        journal_sql::migrate([this](const std::string& sql) { exec(sql); }, schemaVersion(),
                             "BIGSERIAL PRIMARY KEY");
    });
}

int PgStore::schemaVersion() {
    // coalesce gives 0 when schema_version is empty.
    return static_cast<int>(
        run("SELECT coalesce(max(version), 0) FROM schema_version", {}).number(0, 0));
}

long long PgStore::insert(const JournalRow& row) {
    // An empty lastAt is stored as at.
    const auto r = run(std::string(journal_sql::kInsert) + " RETURNING id",
                       {row.at, row.kind, row.text, row.customer, row.sms, row.smsResult,
                        row.lastAt.empty() ? row.at : row.lastAt, std::to_string(row.count),
                        row.station, row.eventKey, std::to_string(row.silencedBy)});
    // When the statement returns no row, the id is read from the row stored under this event key.
    if (r.rows() > 0) return r.number(0, 0);
    return run(journal_sql::kAlarmOfEvent, {row.eventKey}).number(0, 0);
}

void PgStore::repeat(long long id, const std::string& lastAt, long long count) {
    run(journal_sql::kRepeat, {lastAt, std::to_string(count), std::to_string(id)});
}

void PgStore::addWebhookResult(long long id, const std::string& outcome) {
    run(journal_sql::kAddWebhookResult, {outcome, std::to_string(id)});
}

long long PgStore::handle(const std::vector<long long>& ids, const AlarmAction& action) {
    // An action the journal refuses throws before any statement runs.
    checkAlarmAction(action);
    long long changed = 0;
    transaction([&] {
        // Reset here, so the count covers only the body's last run.
        changed = 0;
        for (const long long id : ids) {
            const auto h = journal_sql::handling(action, id);
            // An id that the change statement leaves untouched gets no action record and is not
            // counted.
            if (run(h.change.sql, h.change.params).changed() == 0) continue;
            run(h.record.sql, h.record.params);
            ++changed;
        }
    });
    return changed;
}

std::vector<AlarmAction> PgStore::actions(long long alarmId, const std::string& since) {
    const auto q = journal_sql::actions(alarmId, since);
    const auto r = run(q.sql, q.params);
    std::vector<AlarmAction> out;
    out.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.number(i, 0), r.number(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4),
                       r.text(i, 5), r.text(i, 6), r.text(i, 7)});
    return out;
}

long long PgStore::prune(const std::string& beforeDay, const std::optional<std::string>& station) {
    long long pruned = 0;
    transaction([&] {
        // With a station, only its rows go. Without one, every station's rows and the shared
        // samples go. Action rows are pruned only when alarms were removed.
        pruned = station ? run(journal_sql::kPrune, {beforeDay, *station}).changed()
                         : run(journal_sql::kPruneAll, {beforeDay}).changed();
        if (!station) run(journal_sql::kPruneSamples, {beforeDay});
        if (pruned > 0) run(journal_sql::kPruneActions, {});
    });
    return pruned;
}

void PgStore::putSample(const SampleRow& r) {
    runNullable(journal_sql::kPutSample,
                {r.at, figureText(r.price), figureText(r.high), figureText(r.low),
                 figureText(r.zeroLevel), figureText(r.pointValue), figureText(r.totalPl),
                 figureText(r.floatingPl), figureText(r.online), figureText(r.funds)});
}

void PgStore::eachSample(const std::string& day,
                         const std::function<void(const SampleRow&)>& visit) {
    // Selects the samples from the day up to the next day.
    const auto r = run(journal_sql::kSamplesOn, {day, journal_sql::nextDay(day)});
    auto figure = [&r](int row, int col) -> std::optional<double> {
        // NULL stays unknown; any other value is read by tryNumber.
        if (PQgetisnull(r.r.get(), row, col)) return std::nullopt;
        return tryNumber(PQgetvalue(r.r.get(), row, col));
    };
    // One SampleRow is reused: at, and each figure in kSampleFigures, are overwritten for every
    // row, with figure f taken from column f + 1.
    SampleRow s;
    for (int i = 0; i < r.rows(); ++i) {
        s.at = r.text(i, 0);
        for (std::size_t f = 0; f < kSampleFigures.size(); ++f)
            s.*kSampleFigures[f] = figure(i, static_cast<int>(f) + 1);
        visit(s);
    }
}

void PgStore::heartbeat(const StationBeat& beat) {
    run(journal_sql::kHeartbeat,
        {beat.station, beat.lastSeen, std::to_string(beat.lastSeenUtc), beat.version, beat.state});
}

std::vector<StationBeat> PgStore::stations() {
    const auto r = run(journal_sql::kStations, {});
    std::vector<StationBeat> out;
    out.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.text(i, 0), r.text(i, 1), r.number(i, 2), r.text(i, 3), r.text(i, 4)});
    return out;
}

void PgStore::putIpPlace(const IpPlaceRow& row) {
    run(journal_sql::kPutIpPlace,
        {row.address, row.place, row.lookedUp, std::to_string(row.lookedUpUtc)});
}

std::vector<IpPlaceRow> PgStore::ipPlacesSince(std::int64_t sinceUtc) {
    const auto r = run(journal_sql::kIpPlacesSince, {std::to_string(sinceUtc)});
    std::vector<IpPlaceRow> out;
    out.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2), r.number(i, 3)});
    return out;
}

std::vector<JournalRow> PgStore::rows(const JournalFilter& filter) {
    const auto q = journal_sql::rows(filter);
    const auto r = run(q.sql, q.params);
    std::vector<JournalRow> out;
    out.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        JournalRow row;
        row.id = r.number(i, 0);
        row.at = r.text(i, 1);
        row.kind = r.text(i, 2);
        row.text = r.text(i, 3);
        row.customer = r.text(i, 4);
        row.sms = r.text(i, 5);
        row.smsResult = r.text(i, 6);
        row.acknowledgedAt = r.text(i, 7);
        row.acknowledgedBy = r.text(i, 8);
        row.lastAt = r.text(i, 9);
        // An empty last_at reads as the alarm's own time.
        if (row.lastAt.empty()) row.lastAt = row.at;
        row.count = r.number(i, 10);
        row.station = r.text(i, 11);
        row.webhookResult = r.text(i, 12);
        row.outcome = r.text(i, 13);
        row.note = r.text(i, 14);
        row.silencedBy = r.number(i, 15);
        out.push_back(std::move(row));
    }
    return out;
}

long long PgStore::unacknowledgedOn(const std::string& day) {
    // Counts the day's unacknowledged alarms, from the day up to the next day.
    return run(journal_sql::kUnacknowledgedOn, {day, journal_sql::nextDay(day)}).number(0, 0);
}

std::string PgStore::changeStamp() {
    const auto r = run(journal_sql::kChangeStamp, {});
    std::string stamp;
    // Each field is followed by "/", so fields "12" and "3" give "12/3/", and a change in any
    // field changes the whole stamp.
    for (int i = 0; i < journal_sql::kChangeStampFields; ++i) stamp += r.text(0, i) + "/";
    return stamp;
}

long long PgStore::execute(const std::string& sql, const std::vector<std::string>& params) {
    // Returns the number of rows the statement reported, or 0 when it reports none.
    return run(sql, params).changed();
}

std::vector<std::vector<std::string>> PgStore::select(const std::string& sql,
                                                      const std::vector<std::string>& params) {
    const auto r = run(sql, params);
    // Every column is read as text, with NULL as an empty string, so callers get rows of strings
    // whatever the column types.
    const int columns = PQnfields(r.r.get());
    std::vector<std::vector<std::string>> out(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i)
        for (int c = 0; c < columns; ++c) out[static_cast<std::size_t>(i)].push_back(r.text(i, c));
    return out;
}

}  // namespace vantrell
