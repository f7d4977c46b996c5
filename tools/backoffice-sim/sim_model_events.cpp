/*
 * Applies scripted JSON events to the model under its lock. It rolls the day first, then
 * dispatches on the "event" text. Handlers find or create the customer from traderid or name and
 * read fields through tolerant helpers that default missing values. Each handler returns the ids
 * or keys it made, and throws std::invalid_argument on bad input.
 */
#include <stdexcept>

#include "core/base/text_ops.h"
#include "ip_places.h"
#include "sim_model.h"
#include "sim_names.h"

namespace vantrell::sim {
namespace {

std::string textOf(const nlohmann::json& e, const char* key) {
    if (!e.contains(key)) return {};
    const auto& v = e.at(key);
    // Non-string values come back as their JSON text, so traderid 100001 given as a number still
    // matches "100001". A missing key gives an empty text.
    return v.is_string() ? v.get<std::string>() : v.dump();
}

double numberOf(const nlohmann::json& e, const char* key, double fallback) {
    if (!e.contains(key)) return fallback;
    const auto& v = e.at(key);
    if (v.is_number()) return v.get<double>();
    // Numbers may also come as strings. Other types such as true or null are rejected.
    if (v.is_string()) return vantrell::toNumber(v.get<std::string>());
    throw std::invalid_argument(std::string("not a number: ") + key);
}

}  // namespace

nlohmann::json SimModel::applyEvent(const nlohmann::json& event) {
    std::lock_guard lock(mutex_);
    rollDay();
    const std::string kind = textOf(event, "event");
    if (kind == "login") return eventLogin(event);
    if (kind == "logout") {
        const auto c = findCustomer(event);
        if (!c) throw std::invalid_argument("no such customer");
        s_.customers[*c].online = false;
        return {{"traderid", s_.customers[*c].no}};
    }
    if (kind == "position") return eventPosition(event);
    if (kind == "close") {
        const std::string id = textOf(event, "id");
        for (std::size_t i = 0; i < s_.positions.size(); ++i) {
            if (s_.positions[i].id == id) {
                // qty defaults to the whole position. closePosition clamps it into range.
                closePosition(i, static_cast<int>(numberOf(event, "qty", s_.positions[i].qty)));
                return {{"id", id}};
            }
        }
        throw std::invalid_argument("no such position: " + id);
    }
    if (kind == "transfer") return eventTransfer(event);
    if (kind == "price") return eventPrice(event);
    if (kind == "account") return eventAccount(event);
    throw std::invalid_argument("unknown event: " + kind);
}

std::optional<std::size_t> SimModel::findCustomer(const nlohmann::json& e) const {
    const std::string id = textOf(e, "traderid");
    const std::string name = textOf(e, "name");
    for (std::size_t i = 0; i < s_.customers.size(); ++i) {
        // A traderid, when given, takes precedence and name is ignored. Otherwise the first
        // customer with that name matches.
        if (!id.empty() ? s_.customers[i].no == id : s_.customers[i].name == name) return i;
    }
    return std::nullopt;
}

std::size_t SimModel::customerFor(const nlohmann::json& e) {
    if (auto c = findCustomer(e)) return *c;
    const std::string name = textOf(e, "name");
    // An unknown customer is created rather than rejected. Funds default to 100,000, activation to
    // now, and the name to a random one when only a traderid is given.
    if (name.empty() && textOf(e, "traderid").empty()) {
        throw std::invalid_argument("a customer needs a name or a traderid");
    }
    std::string activated = textOf(e, "activated");
    if (activated.empty()) activated = formatDateTime(clock_.now());
    return addCustomer(name.empty() ? randomPersonName(rng_) : name, textOf(e, "traderid"),
                       activated, numberOf(e, "funds", 100000));
}

nlohmann::json SimModel::eventLogin(const nlohmann::json& e) {
    const std::size_t c = customerFor(e);
    std::string ip = textOf(e, "ip");
    // Without an ip the model picks one as ordinary logins do.
    if (ip.empty()) ip = assignIp();
    login(c, ip, formatDateTime(clock_.now()));
    return {{"traderid", s_.customers[c].no}, {"ip", ip}, {"location", ipLocation(ip)}};
}

nlohmann::json SimModel::eventPosition(const nlohmann::json& e) {
    const std::size_t c = customerFor(e);
    const int size = static_cast<int>(numberOf(e, "size", 50));
    if (size != 50 && size != 15 && size != 1) throw std::invalid_argument("size is 50, 15 or 1");
    const int qty = static_cast<int>(numberOf(e, "qty", 1));
    if (qty < 1) throw std::invalid_argument("qty must be at least 1");
    const std::string dir = textOf(e, "dir");
    // Any other direction text means sell.
    const bool buy = dir.empty() || dir == "买" || dir == "buy" || dir == "多";
    const std::string id = openPosition(c, size, qty, buy, numberOf(e, "price", s_.price),
                                        formatDateTime(clock_.now()), false, true);
    return {{"id", id}, {"traderid", s_.customers[c].no}};
}

nlohmann::json SimModel::eventTransfer(const nlohmann::json& e) {
    const std::size_t c = customerFor(e);
    const std::string type = textOf(e, "type");
    // An empty type means deposit, and only the listed status texts mark failure.
    const bool deposit = type.empty() || type == "入金" || type == "deposit";
    const std::string status = textOf(e, "status");
    const bool failed = status == "失败" || status == "failed";
    const double amount = numberOf(e, "amount", 0);
    if (amount <= 0) throw std::invalid_argument("amount must be positive");
    std::string when = textOf(e, "time");
    if (when.empty()) when = formatDateTime(clock_.now());
    const std::string key = addTransfer(c, deposit, amount, failed, when);
    return {{"key", key}, {"traderid", s_.customers[c].no}};
}

nlohmann::json SimModel::eventPrice(const nlohmann::json& e) {
    s_.price = numberOf(e, "price", s_.price);
    // High and low widen to include the new price. With high 3,650 and price 3,700, high becomes
    // 3,700.
    s_.high = std::max(numberOf(e, "high", s_.high), s_.price);
    s_.low = std::min(numberOf(e, "low", s_.low), s_.price);
    s_.quoteTime = formatDateTime(clock_.now());
    return {{"price", s_.price}, {"high", s_.high}, {"low", s_.low}};
}

nlohmann::json SimModel::eventAccount(const nlohmann::json& e) {
    // An account event only creates customers. An existing traderid or name is refused.
    if (findCustomer(e)) throw std::invalid_argument("the customer exists");
    const std::size_t c = customerFor(e);
    return {{"traderid", s_.customers[c].no}, {"activated", s_.customers[c].activated}};
}

}  // namespace vantrell::sim
