/*
 * Registers the console's read routes, alarm actions and server-sent event stream on the console
 * server. Every route checks the session cookie first; the alarm posts also need the CSRF header
 * and a role that mayHandleAlarms accepts. Journal reads go through readDesk, which answers 503
 * without a journal and 400 for an invalid_argument. The event stream waits on feedWake until
 * publishSnapshot raises version, then sends the whole snapshot, or sends a comment line when
 * nothing changed in the keep-alive time.
 */
#include <chrono>
#include <stdexcept>

#include "core/base/clock.h"
#include "core/console/console_server_impl.h"
#include "core/console/journal_desk.h"
#include "core/journal/journal_store.h"

namespace vantrell {
namespace {

using nlohmann::json;
using namespace console_http;

// A stream with nothing new says so this often, so that proxies and the browser keep it.
constexpr auto kKeepAlive = std::chrono::seconds(15);

// The day asked, or today.
std::string dayOf(const httplib::Request& req) {
    // An absent or empty day parameter means today: the first 10 characters of the formatted
    // current time.
    const std::string day = req.get_param_value("day");
    return day.empty() ? formatDateTime(Clock::instance().now()).substr(0, 10) : day;
}

// An event's data field: a line of "data: " for each line of text, and the event's end.
std::string eventData(const std::string& text) {
    // Each line of the text becomes its own data line, so a newline inside the snapshot does not
    // end the event early, and carriage returns are dropped: "a\nb" becomes "data: a\ndata:
    // b\n\n".
    std::string out = "data: ";
    out.reserve(text.size() + 16);
    for (const char c : text) {
        if (c == '\r') continue;
        out += c;
        if (c == '\n') out += "data: ";
    }
    return out + "\n\n";
}

}  // namespace

void ConsoleServer::Impl::apiRoutes() {
    server->Get("/api/snapshot", [this](const httplib::Request& req, httplib::Response& res) {
        if (!session(req, res, false)) return;
        // Held while reading because publishSnapshot replaces the string from another thread.
        std::lock_guard lock(feedMutex);
        res.set_content(snapshot, kJson);
    });
    server->Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
        if (!session(req, res, false)) return;
        // The token is taken once, when the stream opens, so that each wake below can check that
        // the session still exists.
        events(consoleSessionToken(req.get_header_value("Cookie")), res);
    });
    server->Get("/api/alarms", [this](const httplib::Request& req, httplib::Response& res) {
        readDesk(req, res, [&req](JournalDesk& desk) {
            return desk.alarms(dayOf(req), parseAlarmState(req.get_param_value("state")));
        });
    });
    // Registers three POST routes; each lambda keeps its literal's pointer, which lasts for the
    // whole run.
    for (const char* action : {"ack", "unack", "note"})
        server->Post(std::string("/api/alarms/") + action,
                     [this, action](const httplib::Request& req, httplib::Response& res) {
                         handleAlarms(action, req, res);
                     });
    server->Get("/api/samples", [this](const httplib::Request& req, httplib::Response& res) {
        readDesk(req, res, [&req](JournalDesk& desk) { return desk.samples(dayOf(req)); });
    });
}

void ConsoleServer::Impl::readDesk(const httplib::Request& req, httplib::Response& res,
                                   const std::function<json(JournalDesk&)>& read) {
    if (!session(req, res, false)) return;
    if (!sources.desk) return refuse(res, 503, "no journal");
    try {
        answer(res, 200, read(*sources.desk));
    } catch (const std::invalid_argument& e) {
        refuse(res, 400, e.what());
    }
}

void ConsoleServer::Impl::handleAlarms(const std::string& action, const httplib::Request& req,
                                       httplib::Response& res) {
    const auto s = session(req, res, true);
    if (!s) return;
    if (!mayHandleAlarms(s->role)) return refuse(res, 403, "this role may not handle alarms");
    if (!sources.desk) return refuse(res, 503, "no journal");
    // With exceptions off, bad JSON parses to a discarded value, which is not an object, so it
    // gets the 400 below.
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("ids") || !body["ids"].is_array())
        return refuse(res, 400, "ids expected");
    try {
        // get throws a json exception if any id is not a number, and value throws one if outcome
        // or note is present but not a string; both end in the 400 of the first catch.
        const auto ids = body["ids"].get<std::vector<long long>>();
        const long long changed = sources.desk->handle(ids, action, body.value("outcome", ""),
                                                       body.value("note", ""), s->user);
        answer(res, 200, {{"changed", changed}});
    } catch (const json::exception&) {
        refuse(res, 400, "ids are numbers, outcome and note texts");
    } catch (const std::invalid_argument& e) {
        refuse(res, 400, e.what());
    }
}

void ConsoleServer::Impl::events(const std::string& token, httplib::Response& res) {
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, token, seen = std::uint64_t{0}](std::size_t, httplib::DataSink& sink) mutable {
            std::string event;
            {
                std::unique_lock lock(feedMutex);
                // Wakes on stop, on a new version, or after the keep-alive time; the predicate
                // also catches a notify that came before the wait began.
                feedWake.wait_for(lock, kKeepAlive, [&] { return stopping || version != seen; });
                if (stopping) return false;
                if (version != seen) {
                    seen = version;
                    event = "event: snapshot\n" + eventData(snapshot);
                }
            }
            // A signed-out or expired session ends its stream.
            if (!sessions.find(token, now())) return false;
            // A line starting with ':' is a comment in the event-stream format, so the browser
            // ignores it while the connection sees traffic.
            if (event.empty()) event = ": keep-alive\n\n";
            // Returning false ends the stream, and a failed write to a closed connection returns
            // false too.
            return sink.write(event.data(), event.size());
        });
}

}  // namespace vantrell
