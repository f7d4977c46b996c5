#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "form_params.h"
#include "sim_clock.h"
#include "sim_model.h"
#include "update_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vantrell::sim {

enum class Churn { Off, Normal, Fast };

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::uint64_t seed = 1;
    int customers = 0;
    double onlineShare = 0.45;
    double positionShare = 0.55;
    int ipDelayMs = 0;
    bool wholePages = false;  // the customer and position lists ignore the page size asked for  //
                              // how long the IP-location service takes to answer
    Churn churn = Churn::Normal;
    std::optional<LocalDateTime> frozenAt;  // time stands still here when set
    std::string user = "demo";
    std::string password = "demo";
    std::string smsCdkey = "7KQX-RTN-4826-WPLDV";
    std::string smsPassword = "qTranbZoPe";
    std::string updateVersion = "1";
    std::string updateProgram = "Vantrell";
    std::string updateDir;
    // The publisher's private key (PEM of `sign-release keygen`): the built manifest is then
    // signed. Empty: it carries only "version#address#program".
    std::string updateKey;
    int hangSeconds = 60;  // how long a "hang" fault holds an answer back
};

// One answer before encoding: the body is UTF-8 text (or raw bytes when gb is false and the
// content is binary); gb asks for GB18030 bytes.
struct SimAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "text/html; charset=GBK";
    bool gb = false;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The simulated back office on one port: pages, services, inspection and faults.
class SimServer {
  public:
    explicit SimServer(ServerOptions options);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds, starts serving and the churn; returns the port. Throws std::runtime_error.
    int start();
    void stop();
    int port() const { return port_; }
    std::string baseUrl() const;

    SimModel& model() { return model_; }
    SimClock& clock() { return clock_; }

    // The name of the simulator's threads (on Linux), so that a process hosting it can leave
    // their CPU time out of its own.
    static constexpr const char* kThreadName = "backoffice-sim";

  private:
    static void nameThisThread();
    struct Fault {
        std::string mode;
        int remaining = -1;  // answers left to spoil; -1 for all
        int hangSeconds = 60;
    };
    struct Session {
        std::string aid;
        std::string user;
    };

    void handle(const httplib::Request& req, httplib::Response& res);
    SimAnswer route(const httplib::Request& req, const FormParams& params);
    SimAnswer taskPage(const std::string& path, const FormParams& params);
    SimAnswer login(const httplib::Request& req, const FormParams& params);
    std::optional<Session> sessionOf(const httplib::Request& req) const;
    void record(const httplib::Request& req);
    std::optional<Fault> takeFault(const std::string& path);
    void send(const SimAnswer& a, const std::string& faultMode, httplib::Response& res);
    void churnLoop();

    // Services (services.cpp)
    SimAnswer ipLocationAnswer(const FormParams& query);
    SimAnswer smsAnswer(const FormParams& query);
    SimAnswer updateAnswer(const std::string& path);
    SimAnswer robotAnswer(const std::string& kind, const httplib::Request& req);

    // Inspection and control (control_api.cpp)
    void control(const httplib::Request& req, httplib::Response& res);
    nlohmann::json requestsJson(const FormParams& query) const;
    nlohmann::json eventAnswer(const nlohmann::json& event);
    nlohmann::json faultAnswer(const FormParams& query);

    ServerOptions options_;
    SimClock clock_;
    SimModel model_;
    UpdateStore updates_;
    std::unique_ptr<httplib::Server> server_;
    std::thread listenThread_;
    std::thread churnThread_;
    int port_ = 0;

    mutable std::mutex mutex_;  // sessions, faults, records, SMS
    std::condition_variable wake_;
    bool stopping_ = false;
    std::uint64_t faultEpoch_ = 0;             // changes when faults change, ending hangs
    std::map<std::string, Session> sessions_;  // by JSESSIONID
    std::map<std::string, Fault> faults_;      // by path, "*" for all
    std::deque<nlohmann::json> requests_;
    std::uint64_t requestSeq_ = 0;
    std::vector<nlohmann::json> sms_;
    std::vector<nlohmann::json> webhooks_;      // messages the robots received
    std::map<std::string, int> robotFailures_;  // by robot kind: answers left to refuse
};

}  // namespace vantrell::sim
