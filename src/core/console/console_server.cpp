/*
 * Runs the console's HTTP or HTTPS server: start builds the server, registers the routes and
 * binds, then listens on a thread of its own, and stop wakes the event streams and joins that
 * thread. Sign-in checks the password against the stored hash, throttles failures by name and
 * address, opens a session, sets its token in an HttpOnly cookie and returns the CSRF token in the
 * body. Later requests find their session from that cookie through consoleSessionToken, and
 * changing requests must echo the CSRF token in a header. publishSnapshot swaps in a new snapshot
 * and raises version under feedMutex for the streams to send.
 */
#include "core/console/console_server.h"

#include <stdexcept>

#include "core/base/clock.h"
#include "core/console/console_server_impl.h"
#include "core/console/password_hash.h"

namespace vantrell {
namespace {

using nlohmann::json;

constexpr const char* kCookieName = "vantrell_session";

// Checked against when the name is unknown, so that the answer takes as long as for a known
// name with a wrong password.
const std::string& decoyHash() {
    // Hashed once, on first use, and kept for the rest of the run.
    static const std::string hash = hashPassword("vantrell decoy password");
    return hash;
}

}  // namespace

namespace console_http {

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // Invalid UTF-8 in any string is replaced rather than making dump throw, so the reply can
    // still be written.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
}

void refuse(httplib::Response& res, int status, const char* why) {
    answer(res, status, {{"error", why}});
}

std::int64_t now() { return Clock::instance().steadyMs(); }

}  // namespace console_http

using namespace console_http;

// Walks the header's ';'-separated pairs and skips leading spaces: "a=1; vantrell_session=xyz"
// gives "xyz". With no such cookie the result is empty.
std::string consoleSessionToken(const std::string& cookieHeader) {
    const std::string name = std::string(kCookieName) + "=";
    std::size_t pos = 0;
    while (pos < cookieHeader.size()) {
        const std::size_t end = std::min(cookieHeader.find(';', pos), cookieHeader.size());
        std::size_t start = cookieHeader.find_first_not_of(' ', pos);
        if (start < end && cookieHeader.compare(start, name.size(), name) == 0) {
            start += name.size();
            return cookieHeader.substr(start, end - start);
        }
        pos = end + 1;
    }
    return {};
}

ConsoleServer::ConsoleServer(Sources sources, ConsoleServerOptions options)
    : impl_(std::make_unique<Impl>(sources, std::move(options))) {}

// Stopping here joins the listening thread before impl_ is destroyed.
ConsoleServer::~ConsoleServer() { stop(); }

int ConsoleServer::start() { return impl_->start(); }

void ConsoleServer::stop() { impl_->stop(); }

// The version bump is what makes a waiting stream send; notifying after the lock is released lets
// woken streams take the mutex at once.
void ConsoleServer::publishSnapshot(std::string json) {
    {
        std::lock_guard lock(impl_->feedMutex);
        impl_->snapshot = std::move(json);
        ++impl_->version;
    }
    impl_->feedWake.notify_all();
}

int ConsoleServer::Impl::start() {
    // A certificate or key that cannot be loaded ends start with an exception before any route is
    // registered.
    if (secure()) {
        auto tls =
            std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
        if (!tls->is_valid())
            throw std::runtime_error("the console's certificate or key cannot be read");
        server = std::move(tls);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    // Each event stream holds a thread for as long as its page is open.
    server->new_task_queue = [] { return new httplib::ThreadPool(kConsoleThreads); };
    routes();
    // Port 0 binds any free port and yields it; otherwise the asked port, or -1 on failure, which
    // the throw below turns into an error.
    const int port = options.port == 0
                         ? server->bind_to_any_port(options.host)
                         : (server->bind_to_port(options.host, options.port) ? options.port : -1);
    if (port <= 0)
        throw std::runtime_error("the console cannot listen on " + options.host + ":" +
                                 std::to_string(options.port));
    // Listening runs on its own thread so that start returns the port at once; stop joins that
    // thread.
    thread = std::thread([this] { server->listen_after_bind(); });
    return port;
}

void ConsoleServer::Impl::stop() {
    {
        std::lock_guard lock(feedMutex);
        // Set under feedMutex so that a stream's wait predicate sees it; otherwise a stream could
        // sleep through another keep-alive period.
        stopping = true;
    }
    feedWake.notify_all();
    // Streams are woken first, so their providers return false instead of holding pool threads
    // while the server stops.
    if (server) server->stop();
    if (thread.joinable()) thread.join();
}

void ConsoleServer::Impl::routes() {
    server->set_default_headers({{"Content-Security-Policy", "default-src 'self'"},
                                 {"X-Frame-Options", "DENY"},
                                 {"Referrer-Policy", "no-referrer"},
                                 {"X-Content-Type-Options", "nosniff"},
                                 {"Cache-Control", "no-store"}});
    server->Post("/api/login", [this](const auto& req, auto& res) { login(req, res); });
    server->Post("/api/logout", [this](const auto& req, auto& res) { logout(req, res); });
    apiRoutes();
    // Only empty bodies are filled, so a route that refused with its own JSON keeps it.
    server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) refuse(res, res.status, "not found");
    });
    server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
            refuse(res, 500, "internal error");
        });
}

std::string ConsoleServer::Impl::cookie(const std::string& token, bool end) const {
    // An empty token with Max-Age=0 makes the browser drop the cookie at logout; Secure is added
    // only when the server runs TLS.
    std::string c = std::string(kCookieName) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
    if (secure()) c += "; Secure";
    if (end) c += "; Max-Age=0";
    return c;
}

void ConsoleServer::Impl::login(const httplib::Request& req, httplib::Response& res) {
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("user") || !body["user"].is_string() ||
        !body.contains("password") || !body["password"].is_string())
        return refuse(res, 400, "user and password expected");
    const std::string name = body["user"];
    const std::string password = body["password"];
    // The lock is checked before the user lookup, so a locked name is refused whether it exists or
    // not.
    if (throttle.locked(name, req.remote_addr, now()))
        return refuse(res, 429, "too many failed sign-ins; try again later");
    const std::optional<ConsoleUser> user = sources.users.findUser(name);
    // Unknown names are checked against the decoy hash, so the reply takes as long as for a known
    // name with a wrong password.
    const bool matches = passwordMatches(user ? user->passwordHash : decoyHash(), password);
    if (!user || !matches) {
        throttle.failed(name, req.remote_addr, now());
        return refuse(res, 401, "wrong user or password");
    }
    // A success clears the name's failures; the address is not passed.
    throttle.succeeded(name);
    const SessionTable::Opened opened = sessions.open(user->name, user->role, now());
    res.set_header("Set-Cookie", cookie(opened.token, false));
    answer(res, 200, {{"csrf", opened.csrf}, {"role", consoleRoleName(user->role)}});
}

void ConsoleServer::Impl::logout(const httplib::Request& req, httplib::Response& res) {
    // Logout counts as a change, so it needs the CSRF header as well as the cookie.
    if (!session(req, res, true)) return;
    sessions.close(consoleSessionToken(req.get_header_value("Cookie")));
    res.set_header("Set-Cookie", cookie("", true));
    answer(res, 200, json::object());
}

std::optional<ConsoleSession> ConsoleServer::Impl::session(const httplib::Request& req,
                                                           httplib::Response& res, bool change) {
    std::optional<ConsoleSession> s =
        sessions.find(consoleSessionToken(req.get_header_value("Cookie")), now());
    if (!s) {
        refuse(res, 401, "sign in first");
        return std::nullopt;
    }
    // A missing X-CSRF-Token header reads as an empty string, which sameSecret compares with the
    // session's token.
    if (change && !sameSecret(req.get_header_value("X-CSRF-Token"), s->csrf)) {
        refuse(res, 403, "the CSRF token is missing or wrong");
        return std::nullopt;
    }
    return s;
}

}  // namespace vantrell
