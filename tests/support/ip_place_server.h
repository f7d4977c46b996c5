#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <httplib.h>

#include "support/loopback_server.h"

namespace vantrell::testing {

// The IP-location service on loopback: answers each address with its place after a delay, or
// with status 500 for a failing address; unknown addresses are "局域网". Counts the requests
// and the most it had in flight at once. Serves up to 64 requests at a time, so the count
// shows the client's limit, not the server's.
class IpPlaceServer {
  public:
    explicit IpPlaceServer(std::chrono::milliseconds delay = {}) : delay_(delay) {
        server_.server().new_task_queue = [] { return new httplib::ThreadPool(64); };
        server_.server().Get(
            "/api.php", [this](const httplib::Request& req, httplib::Response& res) {
                const std::string ip = req.get_param_value("query");
                std::string place = "局域网";
                bool failing = false;
                {
                    std::lock_guard lock(mutex_);
                    ++requests_;
                    maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
                    failing = failing_.contains(ip);
                    if (const auto it = places_.find(ip); it != places_.end()) place = it->second;
                }
                std::this_thread::sleep_for(delay_);
                {
                    std::lock_guard lock(mutex_);
                    --inFlight_;
                }
                if (failing) {
                    res.status = 500;
                    return;
                }
                res.set_content(R"({"status":"0","data":[{"location":")" + place + R"("}]})",
                                "application/json; charset=utf-8");
            });
        server_.start();
    }

    std::string hostPort() const { return server_.hostPort(); }
    void place(const std::string& ip, const std::string& place) {
        std::lock_guard lock(mutex_);
        places_[ip] = place;
    }
    void fail(const std::string& ip) {
        std::lock_guard lock(mutex_);
        failing_.insert(ip);
    }
    int requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int maxInFlight() const {
        std::lock_guard lock(mutex_);
        return maxInFlight_;
    }

  private:
    const std::chrono::milliseconds delay_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> places_;
    std::set<std::string> failing_;
    int requests_ = 0, inFlight_ = 0, maxInFlight_ = 0;
    LoopbackServer server_;
};

}  // namespace vantrell::testing
