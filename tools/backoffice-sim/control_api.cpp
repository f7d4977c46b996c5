/*
 * Serves the /sim/ control routes that tests use to inspect and steer the simulator.
 * SimServer::control parses the query from the raw request target, dispatches on path and method,
 * and answers JSON through reply. The shared lists (requests, SMS, webhooks, sessions, robot
 * failures, faults) are read and changed under mutex_, while the clock, the model and the update
 * store are called without it. A fault change bumps faultEpoch_ and wakes the threads waiting on
 * wake_, and an exception thrown by any route becomes a 400 answer carrying its message.
 */
#include <algorithm>
#include <stdexcept>

#include <httplib.h>

#include "sim_server.h"
#include "sim_totals.h"

namespace vantrell::sim {
namespace {

// The accepted fault modes: faultAnswer rejects any other, and "off" removes faults instead of
// setting one.
const char* const kFaultModes[] = {"close", "500",      "hang",     "garbage",
                                   "login", "truncate", "wrongenc", "off"};

// Bodies are pretty-printed with a two-space indent and labelled as UTF-8 JSON.
void reply(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(2), "application/json;charset=UTF-8");
}

}  // namespace

// Inspection and control for tests:
//   GET  /sim/requests[?path=P&since=SEQ]  recent requests, as received
//   POST /sim/requests/clear               forget them
//   GET  /sim/sms                          SMS received, decoded
//   GET  /sim/webhooks                     messages the robots (/robot/KIND) received
//   POST /sim/webhooks/clear               forget them
//   POST /sim/robot/fail?kind=K[&count=N]  the next N answers of robot K (-1: all, 0: none)
//                                          refuse the message as the service does
//   GET  /sim/state                        the simulator's own figures
//   POST /sim/fault?endpoint=P&mode=M[&count=N][&seconds=S]   spoil answers of path P ("*": all)
//   POST /sim/event                        JSON {"event": ...}: a scripted change
//   POST /sim/update?version=V[&program=F] the update manifest; POST /sim/update/manifest (raw
//                                          text) and /sim/update/file?name=N (bytes) set files
void SimServer::control(const httplib::Request& req, httplib::Response& res) {
    // The query is cut from req.target by hand, and a target with no '?' gives no fields.
    const auto q = req.target.find('?');
    const FormParams query(q == std::string::npos ? std::string() : req.target.substr(q + 1));
    const std::string& path = req.path;
    try {
        if (path == "/sim/requests" && req.method == "GET")
            return reply(res, 200, requestsJson(query));
        // Clearing also answers to DELETE /sim/requests.
        if ((path == "/sim/requests/clear" && req.method == "POST") ||
            (path == "/sim/requests" && req.method == "DELETE")) {
            std::lock_guard lock(mutex_);
            requests_.clear();
            return reply(res, 200, {{"cleared", true}});
        }
        if (path == "/sim/sms" && req.method == "GET") {
            std::lock_guard lock(mutex_);
            return reply(res, 200, sms_);
        }
        if (path == "/sim/webhooks" && req.method == "GET") {
            std::lock_guard lock(mutex_);
            return reply(res, 200, webhooks_);
        }
        if (path == "/sim/webhooks/clear" && req.method == "POST") {
            std::lock_guard lock(mutex_);
            webhooks_.clear();
            return reply(res, 200, {{"cleared", true}});
        }
        if (path == "/sim/robot/fail" && req.method == "POST") {
            std::lock_guard lock(mutex_);
            // kind defaults to "json" and count to 1. The whole map is echoed back, so the test
            // sees the pending count of every robot.
            robotFailures_[query.get("kind", "json")] = query.getInt("count", 1);
            return reply(res, 200, {{"failing", robotFailures_}});
        }
        if (path == "/sim/state" && req.method == "GET") {
            // The totals are computed from the model's snapshot and the clock before the lock is
            // taken; only the session count is read under mutex_.
            auto totals = stateTotals(model_.snapshot(), clock_.now());
            totals["frozen"] = clock_.frozen();
            std::lock_guard lock(mutex_);
            totals["sessions"] = sessions_.size();
            return res.set_content(totals.dump(2), "application/json;charset=UTF-8");
        }
        if (path == "/sim/fault" && req.method == "POST")
            return reply(res, 200, faultAnswer(query));
        if (path == "/sim/event" && req.method == "POST") {
            // The kind of event: the member "event", or the query's event=KIND.
            auto event =
                req.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(req.body);
            // A member "event" in the body wins over the query's event=. An empty body starts from
            // an empty object, and malformed JSON throws and so becomes a 400.
            if (!event.contains("event") && query.has("event")) event["event"] = query.get("event");
            return reply(res, 200, eventAnswer(event));
        }
        if (path == "/sim/update" && req.method == "POST") {
            // version and program are each set only when given. The resulting manifest is
            // returned, with URLs built from baseUrl().
            if (query.has("version")) updates_.setVersion(query.get("version"));
            if (query.has("program")) updates_.setProgram(query.get("program"));
            return reply(res, 200, {{"manifest", updates_.manifest(baseUrl())}});
        }
        if (path == "/sim/update/manifest" && req.method == "POST") {
            // The raw body replaces the generated manifest text, and the answer shows the manifest
            // as it now reads.
            updates_.setManifestOverride(req.body);
            return reply(res, 200, {{"manifest", updates_.manifest(baseUrl())}});
        }
        if (path == "/sim/update/file" && req.method == "POST") {
            // The bytes are stored under name, which defaults to update.zip, and the answer
            // reports their length.
            updates_.setFile(query.get("name", "update.zip"), req.body);
            return reply(res, 200, {{"size", req.body.size()}});
        }
        // Any other path, or a known path with another method, ends here as a 404.
        reply(res, 404, {{"error", "unknown control " + req.method + " " + path}});
    } catch (const std::exception& e) {
        reply(res, 400, {{"error", e.what()}});
    }
}

nlohmann::json SimServer::requestsJson(const FormParams& query) const {
    const std::string only = query.get("path");
    // since is a sequence number: only requests whose seq is greater than it are returned.
    // Example: since=5 skips seq 1 to 5, and since=0 returns all of them.
    const int since = query.getInt("since", 0);
    nlohmann::json out = nlohmann::json::array();
    std::lock_guard lock(mutex_);
    for (const auto& r : requests_) {
        // An empty path filter matches every request.
        if (!only.empty() && r["path"] != only) continue;
        if (r["seq"].get<int>() <= since) continue;
        out.push_back(r);
    }
    return out;
}

nlohmann::json SimServer::faultAnswer(const FormParams& query) {
    // endpoint defaults to "*", meaning all paths.
    const std::string endpoint = query.get("endpoint", "*");
    const std::string mode = query.get("mode");
    if (std::find(std::begin(kFaultModes), std::end(kFaultModes), mode) == std::end(kFaultModes)) {
        throw std::invalid_argument(
            "mode is one of close, 500, hang, garbage, login, truncate, wrongenc, off");
    }
    {
        std::lock_guard lock(mutex_);
        // "off" with "*" removes every fault; "off" with a path removes only that path's entry.
        if (mode == "off") {
            if (endpoint == "*") {
                faults_.clear();
            } else {
                faults_.erase(endpoint);
            }
        } else {
            // count defaults to -1 and seconds to options_.hangSeconds. A new fault for the same
            // endpoint replaces the old one.
            faults_[endpoint] = Fault{mode, query.getInt("count", -1),
                                      query.getInt("seconds", options_.hangSeconds)};
        }
        // The epoch changes inside the lock on every accepted call, "off" included. notify_all
        // comes after the lock is released.
        ++faultEpoch_;
    }
    wake_.notify_all();
    return {{"endpoint", endpoint}, {"mode", mode}};
}

nlohmann::json SimServer::eventAnswer(const nlohmann::json& event) {
    const std::string kind = event.value("event", "");
    // With "now", the clock is frozen at that parsed time; otherwise clock_.freeze() is called.
    // Every clock event answers with the resulting time.
    if (kind == "freeze") {
        if (event.contains("now")) {
            clock_.freezeAt(parseDateTime(event["now"].get<std::string>()));
        } else {
            clock_.freeze();
        }
        return {{"now", formatDateTime(clock_.now())}};
    }
    if (kind == "unfreeze") {
        clock_.unfreeze();
        return {{"now", formatDateTime(clock_.now())}};
    }
    if (kind == "step") {
        // step moves the clock by seconds (default 1), then runs churn model steps (default 0).
        clock_.step(event.value("seconds", 1));
        const int steps = event.value("churn", 0);
        for (int i = 0; i < steps; ++i) model_.churnStep();
        return {{"now", formatDateTime(clock_.now())}};
    }
    if (kind == "churn") {
        // churn runs the given number of model steps (default 1) without touching the clock; zero
        // or a negative count runs none.
        const int steps = event.value("steps", 1);
        for (int i = 0; i < steps; ++i) model_.churnStep();
        return {{"steps", steps}};
    }
    if (kind == "expire") {
        // expire drops every session and reports how many there were.
        std::lock_guard lock(mutex_);
        const auto n = sessions_.size();
        sessions_.clear();
        return {{"expired", n}};
    }
    // Any other kind, a missing one included, is handed to the model.
    return model_.applyEvent(event);
}

}  // namespace vantrell::sim
