#pragma once

#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

namespace vantrell::testing {

// A cpp-httplib server on 127.0.0.1 and a free port, running on its own thread for the life
// of the object.
class LoopbackServer {
  public:
    LoopbackServer() = default;
    ~LoopbackServer() { stop(); }

    httplib::Server& server() { return server_; }
    // Binds and starts serving; call after the handlers are set.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + hostPort() + path; }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace vantrell::testing
