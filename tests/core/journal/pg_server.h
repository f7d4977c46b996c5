#pragma once

#include <filesystem>
#include <string>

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
    // Creates a fresh database and returns its postgresql:// address (without the password).
    std::string createDatabase(const std::string& name);
    const std::string& port() const { return port_; }

  private:
    std::string run(const std::string& command) const;  // as the server's user; throws

    std::filesystem::path dir_;
    std::string port_;
    bool running_ = false;
};

}  // namespace vantrell::testing
