/*
 * Derives, from one SimState and a time, the figures the simulated pages should show, as an
 * ordered JSON tree. It covers online counts and shared IPs, per-contract net lots, positions,
 * exposure, funds over the first 1000 customers, today's transfers, account openings and the
 * month's report. Each part re-reads the state on its own. The funds part uses an online set built
 * the way the monitor holds the first page of the online list.
 */
#include "sim_totals.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/base/text_ops.h"
#include "ip_places.h"
#include "pages.h"
#include "sim_figures.h"

namespace vantrell::sim {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kLargeFunds = 200000;  // the default large-funds threshold, 20 x 10000

Json onlineTotals(const SimState& s) {
    Json ids = Json::array();
    // perIp counts online customers per address, and the map orders the shared IPs by address
    // text.
    std::map<std::string, int> perIp;
    int mobile = 0, taian = 0, total = 0;
    for (const auto& c : s.customers) {
        if (!c.online) continue;
        ++total;
        ids.push_back(c.no);
        ++perIp[c.ip];
        if (c.ip == kMobileIp) ++mobile;
        // Counts online customers whose located address contains that place name.
        if (ipLocation(c.ip).find("泰安") != std::string::npos) ++taian;
    }
    Json shared = Json::array();
    int sharedCustomers = 0;
    for (const auto& [ip, n] : perIp) {
        // Only addresses used by more than one online customer count, and the mobile address never
        // does. An address with three customers adds 3 to sharedCustomers.
        if (n > 1 && ip != kMobileIp) {
            shared.push_back(ip);
            sharedCustomers += n;
        }
    }
    return {{"total", total},      {"traderids", ids},
            {"sharedIps", shared}, {"sharedCustomers", sharedCustomers},
            {"mobile", mobile},    {"taian", taian}};
}

Json fundsTotals(const SimState& s, std::size_t rows, const std::set<std::string>& online) {
    const auto f = customerFigures(s);
    std::vector<double> t(13, 0.0);
    int positive = 0;
    // Only the first rows customers, in model order, are summed.
    const std::size_t n = std::min(rows, s.customers.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& c = s.customers[i];
        // Each figure goes through wholeOf before summing, so a total adds the per-row values as
        // rounded rather than the raw ones.
        const double margin = wholeOf(f[i].margin), equity = wholeOf(f[i].equity);
        t[0] += wholeOf(c.fundio);
        t[1] += margin;
        t[2] += wholeOf(f[i].available);
        if (margin != 0) t[3] += 1;
        t[4] += wholeOf(c.fee);
        if (equity > 1000) t[6] += 1;
        t[7] += equity;
        t[9] += wholeOf(c.closedPl);
        t[10] += wholeOf(f[i].holdPl);
        // Online equity and the large-funds counts take only customers in the given online set,
        // not every online customer.
        if (online.count(c.no)) {
            t[8] += equity;
            if (equity > kLargeFunds) {
                t[11] += 1;
                t[12] += equity;
            }
        }
        if (equity > 0) ++positive;
    }
    return {{"rows", n},
            {"positiveEquity", positive},
            {"totals", t},
            {"largeFundsThreshold", kLargeFunds}};
}

}  // namespace

Json stateTotals(const SimState& s, const LocalDateTime& now) {
    const std::string today = formatDate(now), month = formatMonth(now);
    Json out;
    out["time"] = formatDateTime(now);
    out["seed"] = s.seed;
    out["customers"] = s.customers.size();
    out["quote"] = {{"buy", money(s.buyPrice())},
                    {"sell", money(s.price)},
                    {"high", money(s.high)},
                    {"low", money(s.low)},
                    {"time", s.quoteTime}};
    out["online"] = onlineTotals(s);

    Json summary = Json::array();
    double perPoint = 0;
    for (const auto& cs : contractSummaries(s)) {
        summary.push_back({{"size", cs.size},
                           {"buyqty", cs.buyQty},
                           {"sellqty", cs.sellQty},
                           {"netqty", cs.buyQty - cs.sellQty}});
        // This is net lots times kilograms per lot: 3 bought and 2 sold of the 50 kg contract add
        // 50.
        perPoint += (cs.buyQty - cs.sellQty) * cs.size;
    }
    out["summary"] = summary;
    out["perPointValue"] = perPoint;

    int big = 0;
    // Only positions of more than 10 lots count, so a 10-lot position does not.
    for (const auto& p : s.positions) big += p.qty > 10 ? 1 : 0;
    out["positions"] = {{"total", s.positions.size()}, {"aboveTenLots", big}};

    const Exposure e = memberExposure(s);
    out["exposure"] = {
        {"lastbalance", e.lastBalance}, {"balance", e.balance}, {"riskrate", e.riskRate}};

    // The online list as the monitor holds it: the first page of 200 of task 0.
    std::vector<const SimCustomer*> on;
    for (const auto& c : s.customers) {
        if (c.online) on.push_back(&c);
    }
    // The timestamps are "yyyy-mm-dd hh:nn:ss" text, so comparing strings sorts by time, newest
    // login first. stable_sort keeps model order among equal times.
    std::stable_sort(on.begin(), on.end(), [](const SimCustomer* a, const SimCustomer* b) {
        return a->loginTime > b->loginTime;
    });
    std::set<std::string> onlineIds;
    for (std::size_t i = 0; i < on.size() && i < 200; ++i) onlineIds.insert(on[i]->no);
    out["funds"] = fundsTotals(s, 1000, onlineIds);

    const auto transfers = transfersBetween(s, today, today);
    double in = 0, outSum = 0;
    int failed = 0;
    // Failed transfers are counted but left out of both sums.
    for (const auto* t : transfers) {
        if (t->failed) {
            ++failed;
            continue;
        }
        (t->deposit ? in : outSum) += t->amount;
    }
    out["transfers"] = {{"today", transfers.size()},
                        {"page", std::min<std::size_t>(transfers.size(), 15)},
                        {"failed", failed},
                        {"deposits", "入金共计:" + money(in) + "元"},
                        {"withdrawals", "出金共计:" + money(outSum) + "元"},
                        {"difference", "出入金差值:" + money(in - outSum) + "元"}};

    int todayCount = 0, monthCount = 0;
    for (const auto& c : s.customers) {
        // Matching the date prefix of activated counts the accounts opened today and this month.
        if (c.activated.rfind(today, 0) == 0) ++todayCount;
        if (c.activated.rfind(month, 0) == 0) ++monthCount;
    }
    out["accounts"] = {{"total", s.customers.size()}, {"today", todayCount}, {"month", monthCount}};

    const auto rows = reportRows(s, month + "-01", today, today);
    double p = 0, fee = 0;
    const std::size_t n = std::min<std::size_t>(rows.size(), 1000);
    for (std::size_t i = 0; i < n; ++i) {
        // Each value is printed with money and read back, so the sums add the figures at the
        // precision the report shows.
        p += vantrell::toNumber(money(rows[i].plSum));
        fee += vantrell::toNumber(money(rows[i].customerFee));
    }
    // rowsAll counts every report row, while the sums cover at most the first 1000. The last field
    // carries the total negated, so a plSum of 1200 is written as -1200.
    out["report"] = {{"rowsAll", rows.size()},
                     {"rows", n},
                     {"plSum", p},
                     {"fees", fee},
                     {"L_benyuelishishouxufei", formatGeneral(fee)},
                     {"L_benyuelishizongyingkui", formatGeneral(0 - p)}};
    return out;
}

}  // namespace vantrell::sim
