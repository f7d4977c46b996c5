#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/settings/settings_store.h"
#include "sim_server.h"

namespace vantrell::e2e {

// A simulator on a free loopback port inside the test's process, with a client for its
// inspection and control requests.
class Sim {
  public:
    explicit Sim(sim::ServerOptions options);
    ~Sim();

    // "127.0.0.1:PORT"
    std::string host() const;
    // GET of a control path, parsed ("/sim/requests", "/sim/state").
    nlohmann::json getJson(const std::string& target) const;
    // POST of a control path with a body (JSON or raw bytes); throws on a status other than 200.
    std::string post(const std::string& target, const std::string& body,
                     const std::string& contentType = "application/json") const;

    // Signs in with demo/demo as the login page would: "DWRSESSIONID=...; JSESSIONID=...".
    std::string login() const;

    sim::SimServer& server() { return *server_; }

  private:
    std::unique_ptr<sim::SimServer> server_;
};

// The settings of a monitor watching the simulator at host: a config.ini in dir with the login
// address, the IP and SMS services on the simulator, the extra [config] lines given ("key=value\n"
// each) and the calendar address.
std::unique_ptr<SettingsStore> simSettings(const std::filesystem::path& dir,
                                           const std::string& host, const std::string& extra,
                                           const std::string& calendar);

}  // namespace vantrell::e2e
