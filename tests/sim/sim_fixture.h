#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "sim_server.h"

namespace vantrell::sim {

// A simulator on a free loopback port with a still world: fixed seed and time, no churn.
class SimFixture : public ::testing::Test {
  protected:
    static ServerOptions stillOptions();
    // The options of the fixture's simulator.
    virtual ServerOptions options() { return stillOptions(); }
    void SetUp() override;
    void TearDown() override;

    // Signs in with demo/demo; returns the Cookie header text with both cookies.
    std::string signIn();
    // The AUsessionId of the surface page for that cookie.
    std::string sessionId(const std::string& cookie);
    httplib::Result post(const std::string& target, const std::string& body,
                         const std::string& cookie = {});
    httplib::Result get(const std::string& target, const std::string& cookie = {});
    nlohmann::json control(const std::string& target, const std::string& body = "{}");

    std::unique_ptr<SimServer> server;
    std::unique_ptr<httplib::Client> client;
};

// The nine task pages with a minimal request of the monitor's form: "%AID%" stands for the
// session id.
struct TaskRequest {
    int task;
    std::string target;
    std::string body;
    bool json;
};
const std::vector<TaskRequest>& taskRequests();
std::string withAid(std::string text, const std::string& aid);

}  // namespace vantrell::sim
