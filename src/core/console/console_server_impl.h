#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/console/console_server.h"
#include "core/console/login_throttle.h"
#include "core/console/session_table.h"

namespace vantrell {

class JournalDesk;

// The console server's state and handlers, shared by its source files.
struct ConsoleServer::Impl {
    Impl(Sources sources, ConsoleServerOptions options)
        : sources(sources), options(std::move(options)), sessions(this->options.idleMs) {}

    bool secure() const { return !options.certFile.empty(); }
    int start();
    void stop();
    void routes();
    // The snapshot, its event stream, the alarms and the samples (console_api_routes.cpp).
    void apiRoutes();
    // The event stream of the session whose cookie carries token.
    void events(const std::string& token, httplib::Response& res);
    // Answers what read gives of the journal: 401 without a session, 503 without a journal,
    // 400 for a day or state the journal does not take.
    void readDesk(const httplib::Request& req, httplib::Response& res,
                  const std::function<nlohmann::json(JournalDesk&)>& read);
    // An action on alarms from the request's body, as the signed-in user.
    void handleAlarms(const std::string& action, const httplib::Request& req,
                      httplib::Response& res);
    void login(const httplib::Request& req, httplib::Response& res);
    void logout(const httplib::Request& req, httplib::Response& res);
    // The request's session; answers 401 (no session) or 403 (a change without its CSRF
    // token) and returns empty otherwise.
    std::optional<ConsoleSession> session(const httplib::Request& req, httplib::Response& res,
                                          bool change);
    std::string cookie(const std::string& token, bool end) const;

    // The snapshot last published and its number, which the event streams wait on.
    std::mutex feedMutex;
    std::condition_variable feedWake;
    std::string snapshot = "{}";
    std::uint64_t version = 0;
    bool stopping = false;

    Sources sources;
    const ConsoleServerOptions options;
    std::unique_ptr<httplib::Server> server;
    SessionTable sessions;
    LoginThrottle throttle;
    std::thread thread;
};

namespace console_http {

inline constexpr const char* kJson = "application/json";

void answer(httplib::Response& res, int status, const nlohmann::json& body);
void refuse(httplib::Response& res, int status, const char* why);
std::int64_t now();

}  // namespace console_http

}  // namespace vantrell
