/*
 * Builds the JSON task answers: the online customers, the per-contract position summary, the
 * member's exposure and the position list. Each list answer pairs a data array with a pageInfo
 * block. pageInfo always reports page 1 and counts all matching records, while data holds at most
 * pageSize of them. contractSummaries feeds both the summary page and memberExposure, so both see
 * the same sums. ordered_json keeps the keys in the order they are written.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/base/text_ops.h"
#include "pages.h"
#include "sim_figures.h"

namespace vantrell::sim {
namespace {

using Json = nlohmann::ordered_json;

Json pageInfo(std::size_t total, int pageSize) {
    // A page size below 1 is taken as 1, so the page count never divides by zero. For example, 25
    // records at size 10 give (25 + 9) / 10 = 3 pages, and 0 records give 0 pages.
    const int size = std::max(pageSize, 1);
    return {{"page", 1},
            {"pageSize", size},
            {"totalPages",
             (total + static_cast<std::size_t>(size) - 1) / static_cast<std::size_t>(size)},
            {"totalRecords", total}};
}

std::string contractName(int size) { return "现货白银" + std::to_string(size) + "kg"; }

}  // namespace

std::string renderOnline(const SimState& s, int pageSize) {
    std::vector<const SimCustomer*> online;
    for (const auto& c : s.customers) {
        if (c.online) online.push_back(&c);
    }
    // order=onlinetime, desc=1: the latest login first.
    std::stable_sort(online.begin(), online.end(), [](const SimCustomer* a, const SimCustomer* b) {
        // Newest login first; stable_sort keeps the customers' stored order among equal login
        // times.
        return a->loginTime > b->loginTime;
    });
    Json data = Json::array();
    // The page size caps only the rows written; pageInfo below still counts every online customer.
    for (std::size_t i = 0; i < online.size() && i < static_cast<std::size_t>(pageSize); ++i) {
        const auto& c = *online[i];
        // A customer whose ip equals kMobileIp is reported as a phone login, and any other as PC.
        data.push_back({{"traderid", c.no},
                        {"tradername", c.name},
                        {"traderip", c.ip},
                        {"onlinetime", c.loginTime},
                        {"organizationname", c.org},
                        {"logintype", c.ip == kMobileIp ? "手机" : "PC"}});
    }
    return Json{{"pageInfo", pageInfo(online.size(), pageSize)}, {"data", data}}.dump();
}

std::vector<ContractSummary> contractSummaries(const SimState& s) {
    std::vector<ContractSummary> out;
    // Contracts come out in the order of kContractSizes; a size with no open quantity on either
    // side is skipped.
    for (int size : kContractSizes) {
        ContractSummary cs;
        cs.size = size;
        double buyCost = 0, sellCost = 0;
        // Each position adds its quantity, its cost (hold price times quantity) and its floating
        // P/L to the side its buy flag picks.
        for (const auto& p : s.positions) {
            if (p.size != size) continue;
            (p.buy ? cs.buyQty : cs.sellQty) += p.qty;
            (p.buy ? buyCost : sellCost) += p.holdPrice * p.qty;
            (p.buy ? cs.buyPl : cs.sellPl) += floatingPl(p, s.price);
        }
        if (cs.buyQty + cs.sellQty == 0) continue;
        // Each average is cost over quantity, or 0 for a side with nothing open. For example, buys
        // of 2 at 5000 and 3 at 5100 cost 25300 over 5, an average of 5060.
        cs.buyAvg = cs.buyQty ? buyCost / cs.buyQty : 0;
        cs.sellAvg = cs.sellQty ? sellCost / cs.sellQty : 0;
        out.push_back(cs);
    }
    return out;
}

std::string renderSummary(const SimState& s) {
    Json rows = Json::array();
    for (const auto& cs : contractSummaries(s)) {
        // Quantities go out as strings and amounts through money(). The net P/L is the sum of both
        // sides' floating P/L.
        rows.push_back({{"id", contractName(cs.size)},
                        {"envenpricebuy", money(cs.buyAvg)},
                        {"buyqty", std::to_string(cs.buyQty)},
                        {"buyloss", money(cs.buyPl)},
                        {"envenpricesell", money(cs.sellAvg)},
                        {"sellqty", std::to_string(cs.sellQty)},
                        {"sellloss", money(cs.sellPl)},
                        {"netqty", std::to_string(cs.buyQty - cs.sellQty)},
                        {"netloss", money(cs.buyPl + cs.sellPl)}});
    }
    return rows.dump();
}

Exposure memberExposure(const SimState& s) {
    Exposure e;
    e.lastBalance = s.memberOpening;
    double net = 0;
    // The net is in kilograms, quantity times contract size, so 3 long of size 5 and 1 short of
    // size 15 cancel to zero.
    for (const auto& cs : contractSummaries(s)) net += (cs.buyQty - cs.sellQty) * cs.size;
    // The margin on the absolute net is rounded to cents by scaling by 100, rounding and dividing
    // back.
    e.balance = round(std::fabs(net) * s.price * kMarginRate * 100) / 100;
    // The rate is balance over the opening balance as a percentage with two decimals; for example,
    // 1500 over 10000 gives 15.00%. A zero or negative opening gives a rate of 0.
    e.riskRate =
        vantrell::formatFixed(e.lastBalance > 0 ? e.balance / e.lastBalance * 100 : 0, 2) + "%";
    return e;
}

std::string renderExposure(const SimState& s, int pageSize) {
    const Exposure e = memberExposure(s);
    Json data = Json::array();
    // The only row is the member's own, and it is left out when the page size is zero or less;
    // pageInfo still reports one record.
    if (pageSize > 0) {
        data.push_back({{"memberno", s.memberNo},
                        {"membername", s.memberName},
                        {"lastbalance", e.lastBalance},
                        {"balance", e.balance},
                        {"riskrate", e.riskRate}});
    }
    return Json{{"pageInfo", pageInfo(1, pageSize)}, {"data", data}}.dump();
}

std::string renderPositions(const SimState& s, int pageSize) {
    std::vector<const SimPosition*> ps;
    for (const auto& p : s.positions) ps.push_back(&p);
    // order=holdtime, desc=1
    std::stable_sort(ps.begin(), ps.end(), [](const SimPosition* a, const SimPosition* b) {
        // Newest hold time first; equal times keep the positions' stored order.
        return a->holdTime > b->holdTime;
    });
    Json data = Json::array();
    for (std::size_t i = 0; i < ps.size() && i < static_cast<std::size_t>(pageSize); ++i) {
        const auto& p = *ps[i];
        // p.customer is an index into s.customers.
        const auto& c = s.customers[p.customer];
        data.push_back({{"id", p.id},
                        {"customerno", c.no},
                        {"customname", c.name},
                        {"commodityname", contractName(p.size)},
                        {"holdqty", p.qty},
                        {"bsFlag", p.buy ? "买" : "卖"},
                        {"holdprice", money(p.holdPrice)},
                        {"stoplossprice", money(p.stopLoss)},
                        {"stopprofitprice", money(p.stopProfit)},
                        {"floatingloss", money(floatingPl(p, s.price))},
                        {"margin", money(positionMargin(p, s.price))},
                        {"organizationname", c.org},
                        {"holdtime", p.holdTime}});
    }
    return Json{{"pageInfo", pageInfo(ps.size(), pageSize)}, {"data", data}}.dump();
}

}  // namespace vantrell::sim
