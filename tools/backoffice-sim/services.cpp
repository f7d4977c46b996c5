/*
 * Answers the outside services as SimServer methods, each returning a SimAnswer: IP location
 * lookup, SMS gateway, group-chat robot webhooks and update server. The SMS and robot handlers log
 * each call into sms_ or webhooks_ under mutex_, stamped with the server clock's time. Robot
 * refusals are driven by the counts in robotFailures_, read and changed under the same mutex. The
 * IP lookup's delay waits on wake_ so that stopping_ can cut it short.
 */
#include <chrono>
#include <mutex>

#include <httplib.h>

#include "ip_places.h"
#include "sim_server.h"

namespace vantrell::sim {

// The IP-location service: GET /api.php?query=IP&co=&resource_id=6006.
SimAnswer SimServer::ipLocationAnswer(const FormParams& query) {
    const std::string ip = query.get("query");
    // The wait releases mutex_ while it sleeps and ends early once stopping_ is true when wake_ is
    // signalled.
    if (options_.ipDelayMs > 0) {
        // A real service answers in tens of milliseconds; a stop does not wait for it.
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(options_.ipDelayMs),
                       [&] { return stopping_; });
    }
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    // An empty query gives status "1" with an empty data array; any other gives status "0" and one
    // entry. resource_id defaults to 6006.
    if (!ip.empty()) {
        data.push_back({{"location", ipLocation(ip)},
                        {"titlecont", "IP地址查询"},
                        {"origip", ip},
                        {"origipquery", ip},
                        {"showlamp", "1"},
                        {"resourceid", query.get("resource_id", "6006")},
                        {"disp_type", 0}});
    }
    SimAnswer a;
    a.body = nlohmann::ordered_json{
        {"status", ip.empty() ? "1" : "0"},
        {"t", ""},
        {"set_cache_time", ""},
        {"data",
         data}}.dump();
    a.contentType = "application/json;charset=UTF-8";
    return a;
}

// The SMS gateway: GET /sdkproxy/sendsms.action?cdkey=&password=&phone=&message=.
SimAnswer SimServer::smsAnswer(const FormParams& query) {
    const std::string cdkey = query.get("cdkey");
    const bool passwordOk = query.get("password") == options_.smsPassword;
    const std::string phone = query.get("phone");
    // A message counts as sent only when the cdkey and password both match and a phone number is
    // given.
    const bool ok = cdkey == options_.smsCdkey && passwordOk && !phone.empty();
    {
        // The password itself is not kept: only whether it matched.
        std::lock_guard lock(mutex_);
        // The call is logged whether or not the send succeeds.
        sms_.push_back({{"time", formatDateTime(clock_.now())},
                        {"cdkey", cdkey},
                        {"passwordMatches", passwordOk},
                        {"phone", phone},
                        {"message", query.get("message")},
                        {"ok", ok}});
    }
    SimAnswer a;
    a.contentType = "text/xml;charset=UTF-8";
    if (ok) {
        a.body =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<response><error>0</error><message></message></response>";
    } else if (phone.empty()) {
        a.body =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<response><error>-104</error><message>手机号码为空</message></response>";
    } else {
        a.body =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<response><error>-1</error><message>序列号或密码错误</message></response>";
    }
    return a;
}

namespace {

// The text of a robot message: wecom and dingtalk text.content, feishu content.text, the
// desk's own json text.
std::string robotText(const std::string& kind, const nlohmann::json& body) {
    // A body that is not an object, including one that failed to parse, gives empty text.
    if (!body.is_object()) return {};
    if (kind == "feishu")
        return body.value(nlohmann::json::json_pointer("/content/text"), std::string());
    if (kind == "json") return body.value("text", std::string());
    return body.value(nlohmann::json::json_pointer("/text/content"), std::string());
}

}  // namespace

// The group-chat robots: POST /robot/wecom, /robot/dingtalk, /robot/feishu, /robot/json.
// Each answers as its service does; POST /sim/robot/fail makes the next answers refusals.
SimAnswer SimServer::robotAnswer(const std::string& kind, const httplib::Request& req) {
    SimAnswer a;
    a.contentType = "application/json;charset=UTF-8";
    // Only the four known kinds are answered; any other kind gets 404 and is not logged.
    if (kind != "wecom" && kind != "dingtalk" && kind != "feishu" && kind != "json") {
        a.status = 404;
        a.body = R"({"errcode":404,"errmsg":"no such robot"})";
        return a;
    }
    // Parsing does not throw here: bad JSON yields a discarded value, which the code below checks
    // for.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    bool refused = false;
    {
        std::lock_guard lock(mutex_);
        auto left = robotFailures_.find(kind);
        // A nonzero count refuses this call. A positive count is used up by one per call, while a
        // negative count is never decremented and so refuses every call until it is changed.
        if (left != robotFailures_.end() && left->second != 0) {
            refused = true;
            if (left->second > 0) --left->second;
        }
        const auto q = req.target.find('?');
        // The query string is the part of the request target after the first ?, or empty when
        // there is none.
        const FormParams query(q == std::string::npos ? std::string() : req.target.substr(q + 1));
        // An unparsable body is logged as its raw text. A call counts as signed with a sign query
        // parameter or a sign key in the body, and as ok only when it was neither refused nor
        // unparsable.
        webhooks_.push_back(
            {{"time", formatDateTime(clock_.now())},
             {"kind", kind},
             {"text", robotText(kind, body)},
             {"body", body.is_discarded() ? nlohmann::json(req.body) : body},
             {"contentType", req.get_header_value("Content-Type")},
             {"signed", query.has("sign") || (body.is_object() && body.contains("sign"))},
             {"ok", !refused && !body.is_discarded()}});
    }
    if (kind == "json") {
        // Only the json kind reports failure by status: 500 for a refusal or a bad body. The other
        // kinds keep the default status and report a refusal in their body. A bad body alone still
        // gets their success answer.
        a.status = refused || body.is_discarded() ? 500 : 200;
        a.body = a.status == 200 ? R"({"ok":true})" : R"({"ok":false})";
    } else if (kind == "feishu") {
        a.body =
            refused
                ? R"({"code":19021,"msg":"sign match fail or timestamp is not within one hour from current time"})"
                : R"({"code":0,"msg":"success","data":{}})";
    } else {
        a.body = refused ? R"({"errcode":310000,"errmsg":"sign not match"})"
                         : R"({"errcode":0,"errmsg":"ok"})";
    }
    return a;
}

// The update server: /update/up.inf and the files beside it.
SimAnswer SimServer::updateAnswer(const std::string& path) {
    SimAnswer a;
    // The name is whatever follows the eight characters of /update/, so the path is expected to
    // lie under /update/.
    const std::string name = path.substr(std::string("/update/").size());
    if (name == "up.inf") {
        // The manifest is built with the server's base URL.
        a.body = updates_.manifest(baseUrl());
        a.contentType = "text/plain;charset=UTF-8";
        return a;
    }
    if (auto bytes = updates_.file(name)) {
        a.body = std::move(*bytes);
        // A stored name ending in .zip is sent as application/zip and any other as octet-stream; a
        // name not found gets 404.
        a.contentType = name.size() > 4 && name.substr(name.size() - 4) == ".zip"
                            ? "application/zip"
                            : "application/octet-stream";
        return a;
    }
    a.status = 404;
    a.body = "not found";
    a.contentType = "text/plain";
    return a;
}

}  // namespace vantrell::sim
