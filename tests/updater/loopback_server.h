#pragma once

#include <string>
#include <thread>

#include <httplib.h>

namespace vantrell::testing {

// A cpp-httplib server on 127.0.0.1 and a free port, listening on its own thread.
class LoopbackServer {
  public:
    LoopbackServer() = default;
    ~LoopbackServer() { stop(); }

    httplib::Server& server() { return server_; }
    // Call after the routes are set.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    void stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace vantrell::testing
