/*
 * Implements the Sim test helper and simSettings. Sim owns a simulator server that starts when it
 * is built and stops when it is destroyed, and each request makes a new HTTP client for its
 * loopback host. getJson and post throw on any answer other than status 200. simSettings writes a
 * config.ini that points the login, IP and SMS addresses at the simulator and returns a store
 * reading it.
 */
#include "e2e/window/e2e_support.h"

#include <fstream>
#include <stdexcept>

#include <httplib.h>

#include "support/sim_login.h"

namespace vantrell::e2e {
namespace {

// Two seconds to connect and five to read, so a hung simulator fails the call instead of blocking
// the test.
httplib::Client client(const std::string& host) {
    httplib::Client c("http://" + host);
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(5, 0);
    return c;
}

}  // namespace

Sim::Sim(sim::ServerOptions options) : server_(std::make_unique<sim::SimServer>(options)) {
    server_->start();
}

Sim::~Sim() { server_->stop(); }

std::string Sim::host() const { return "127.0.0.1:" + std::to_string(server_->port()); }

nlohmann::json Sim::getJson(const std::string& target) const {
    auto c = client(host());
    auto res = c.Get(target);
    // No answer and a non-200 status both throw; the body is parsed only on 200, and a body that
    // is not JSON makes the parse throw.
    if (!res || res->status != 200) throw std::runtime_error("GET " + target + " failed");
    return nlohmann::json::parse(res->body);
}

std::string Sim::post(const std::string& target, const std::string& body,
                      const std::string& contentType) const {
    auto c = client(host());
    auto res = c.Post(target, body, contentType);
    if (!res || res->status != 200)
        throw std::runtime_error(
            "POST " + target + " failed" +
            (res ? ": " + std::to_string(res->status) + " " + res->body : std::string()));
    return res->body;
}

std::string Sim::login() const {
    auto c = client(host());
    return testing::simLogin(c);
}

std::unique_ptr<SettingsStore> simSettings(const std::filesystem::path& dir,
                                           const std::string& host, const std::string& extra,
                                           const std::string& calendar) {
    const auto ini = dir / "config.ini";
    // extra lands inside [config] before the [web] header, so each line must end in a newline:
    // "phoneno=1" without one would give "phoneno=1[web]".
    std::ofstream(ini) << "[config]\nloginurl=http://" << host
                       << "/member/logon.jsp\niphost=" << host << "\nsmshost=" << host << "\n"
                       << extra << "[web]\ncjrl=" << calendar << "\n";
    // The stream was a temporary, so the file is already flushed and closed when the store reads
    // it.
    return std::make_unique<SettingsStore>(ini);
}

}  // namespace vantrell::e2e
