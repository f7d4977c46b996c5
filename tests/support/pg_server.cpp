/*
 * Runs a private PostgreSQL server for the tests: the constructor makes a temporary folder,
 * initialises a data directory with password authentication on a free loopback port and starts the
 * server; the destructor resumes, stops and deletes it. Every server command goes through run,
 * which drops to nobody under root and turns a non-zero exit into an exception carrying the
 * command's output. PgSession is a single libpq connection used to inspect or hold state in one
 * database.
 */
#include "support/pg_server.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrell::testing {
namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";
constexpr const char* kUser = "vantrell";
constexpr const char* kPassword = "journal-test-secret";
constexpr uid_t kNobody = 65534;

// Binds port 0 on loopback so the kernel picks a free port, reads it back with getsockname, then
// closes the socket so the server can bind it.
std::string freeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no free loopback port");
    ::close(s);
    return std::to_string(ntohs(a.sin_port));
}

}  // namespace

PgServer::PgServer() {
    char tmpl[] = "/tmp/vantrell-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    // Under root, run executes as nobody, so the folder and the password file must belong to
    // nobody for initdb to write and read them.
    if (::geteuid() == 0 && ::chown(dir_.c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("cannot give the server folder to nobody");
    std::ofstream(dir_ / "pw") << kPassword << "\n";
    if (::geteuid() == 0 && ::chown((dir_ / "pw").c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("cannot give the password file to nobody");
    port_ = freeLoopbackPort();
    // No-sync initialisation skips flushing to disk.
    run(std::string(kBin) + "initdb -D " + (dir_ / "data").string() + " -U " + kUser +
        " --auth=scram-sha-256 --pwfile=" + (dir_ / "pw").string() +
        " -E UTF8 --no-locale --no-sync");
    ::setenv("PGPASSWORD", kPassword, 1);
    start();
}

PgServer::~PgServer() {
    // Resumes first, because a stopped main process could not answer pg_ctl stop; a failing stop
    // is swallowed since the destructor must not throw.
    resume();
    try {
        stop();
    } catch (const std::exception&) {
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string PgServer::run(const std::string& command) const {
    // The command's stdout and stderr go to cmd.log, which is read back only when the exit status
    // is non-zero.
    const std::string full = (::geteuid() == 0 ? "runuser -u nobody -- " : "") + command + " > " +
                             (dir_ / "cmd.log").string() + " 2>&1";
    if (std::system(full.c_str()) != 0) {
        std::ifstream in(dir_ / "cmd.log");
        std::string log((std::istreambuf_iterator<char>(in)), {});
        throw std::runtime_error("PostgreSQL test server: " + command + " failed:\n" + log);
    }
    return {};
}

void PgServer::start() {
    // Waits up to 60 s for the server to accept connections; the Unix socket goes in the temporary
    // folder, TCP listens on loopback only, and fsync is off.
    run(std::string(kBin) + "pg_ctl -D " + (dir_ / "data").string() + " -l " +
        (dir_ / "server.log").string() + " -w -t 60 -o \"-p " + port_ + " -k " + dir_.string() +
        " -c listen_addresses=127.0.0.1 -c fsync=off\" start");
    running_ = true;
}

void PgServer::stop() {
    // Clearing the flag before the command makes a second stop, such as the destructor's, do
    // nothing even if this one throws.
    if (!running_) return;
    running_ = false;
    run(std::string(kBin) + "pg_ctl -D " + (dir_ / "data").string() + " -m fast -w stop");
}

void PgServer::pause() {
    // The first value in postmaster.pid is the main process id.
    std::ifstream in(dir_ / "data" / "postmaster.pid");
    pid_t pid = 0;
    if (!(in >> pid) || ::kill(pid, SIGSTOP) != 0)
        throw std::runtime_error("cannot stop the test server's main process");
    paused_ = pid;
}

void PgServer::resume() {
    // Does nothing when nothing is paused, so the destructor may always call it.
    if (paused_ != 0) ::kill(paused_, SIGCONT);
    paused_ = 0;
}

std::string PgServer::createDatabase(const std::string& name) {
    // Connects to the built-in postgres database, since the new database does not exist yet.
    const std::string conninfo =
        "host=127.0.0.1 port=" + port_ + " user=" + kUser + " dbname=postgres";
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot reach the test server: " + why);
    }
    // The name goes into the SQL unquoted, so it must be a plain identifier.
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("cannot create database " + name);
    return std::string("postgresql://") + kUser + "@127.0.0.1:" + port_ + "/" + name;
}

// The destructor does not run when the constructor throws, so the failed connection is finished
// here.
PgSession::PgSession(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(conn_);
        PQfinish(conn_);
        throw std::runtime_error("cannot reach the test server: " + why);
    }
}

PgSession::~PgSession() { PQfinish(conn_); }

std::string PgSession::query(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    const auto status = PQresultStatus(r);
    std::string first;
    // Only a row-returning result gives a value; a command, or a query with no rows, leaves it
    // empty.
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) first = PQgetvalue(r, 0, 0);
    PQclear(r);
    // The status is read before the result is cleared; the message comes from the connection,
    // which still holds it.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(sql + ": " + PQerrorMessage(conn_));
    return first;
}

}  // namespace vantrell::testing
