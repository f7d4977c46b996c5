#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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

    sim::SimServer& server() { return *server_; }

  private:
    std::unique_ptr<sim::SimServer> server_;
};

}  // namespace vantrell::e2e
