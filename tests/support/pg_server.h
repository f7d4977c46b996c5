#pragma once

#include <filesystem>
#include <string>

struct pg_conn;

namespace vantrell::testing {

// A PostgreSQL server of the suite's own: initdb and pg_ctl from Debian's postgresql package
// in a temporary folder, on a free loopback port, run as "nobody" when the tests run as root
// (the server refuses root). Password authentication; the password reaches clients only
// through PGPASSWORD, as on a desk. The constructor throws when the server cannot start.
class PgServer {
  public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    void start();
    void stop();
    // Stops and resumes the server's main process (SIGSTOP, SIGCONT): sessions already open go
    // on, but it answers nothing new, such as a cancel request, until resumed.
    void pause();
    void resume();
    // Creates a fresh database and returns its postgresql:// address (without the password).
    std::string createDatabase(const std::string& name);
    const std::string& port() const { return port_; }

  private:
    std::string run(const std::string& command) const;  // as the server's user; throws

    std::filesystem::path dir_;
    std::string port_;
    bool running_ = false;
    int paused_ = 0;  // the process pause() stopped
};

// A connection of the test's own to one database, e.g. to look at what a store wrote or to hold
// a lock. The constructor throws when it cannot connect.
class PgSession {
  public:
    explicit PgSession(const std::string& url);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    // Runs the SQL and returns the first column of its first row, empty for none. Throws when
    // it fails.
    std::string query(const std::string& sql);

  private:
    pg_conn* conn_ = nullptr;
};

}  // namespace vantrell::testing
