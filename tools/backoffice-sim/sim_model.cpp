/*
 * Builds and changes the simulated member unit. The constructor draws a whole starting world from
 * the seeded generator: accounts, logins, positions, today's results and transfers. The helpers
 * here (addCustomer, login, openPosition, closePosition, addTransfer) are the only writers of
 * customer funds and serials, shared by init, the churn tick and scripted events. Callers of these
 * helpers hold mutex_, and rollDay runs first so a new date resets the day's figures before
 * anything else changes.
 */
#include "sim_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ip_places.h"
#include "sim_figures.h"
#include "sim_names.h"

namespace vantrell::sim {

// Example: 3.14159 → 314.159 → 314 → 3.14.
double round2(double v) { return std::round(v * 100) / 100; }

// Only the first ten characters are read, so any time part is dropped.
std::string compactDate(const std::string& dateTime) {
    std::string r;
    for (char ch : dateTime.substr(0, 10)) {
        if (ch != '-') r += ch;
    }
    return r;
}

// When no customer count is given it is drawn here, before init. That draw is therefore part of
// each seed's sequence.
SimModel::SimModel(const ModelOptions& options, const SimClock& clock)
    : clock_(clock), rng_(options.seed * 0x100000001B3ULL + 17) {
    s_.seed = options.seed;
    init(options.customers > 0 ? options.customers : rng_.range(60, 240), options);
}

SimState SimModel::snapshot() const {
    std::lock_guard lock(mutex_);
    // Rolling the day needs to write, so the const method casts away const while holding the lock.
    // The returned copy then already carries a new day's opening balances.
    const_cast<SimModel*>(this)->rollDay();
    return s_;
}

// Every step draws from rng_ in a fixed order. Reordering or adding a draw changes the world that
// every seed produces.
void SimModel::init(int customers, const ModelOptions& options) {
    const LocalDateTime now = clock_.now();
    // day_ is what rollDay compares against.
    day_ = formatDate(now);
    s_.memberName = "泰山贵金属经营有限公司";
    s_.price = 3600 + rng_.range(0, 600);
    s_.high = s_.price + rng_.range(5, 40);
    s_.low = s_.price - rng_.range(5, 40);
    s_.quoteTime = formatDateTime(now);

    const LocalDateTime firstOfMonth{now.year, now.month, 1, 0, 0, 0, 0};
    for (int i = 0; i < customers; ++i) {
        // The first accounts make sure that today's and this month's openings exist.
        std::string activated;
        const double k = rng_.unit();
        // Accounts 0 and 1 are always activated today. Accounts 2 to 4 fall within this month
        // whenever today is not the 1st. Later accounts get today with about 5% chance and this
        // month with about 20%. The rest fall between 1 and 900 days before the month began,
        // between 08:00 and 18:00.
        if (i < 2 || (i >= 5 && k < 0.05)) {
            activated = randomTimeToday(now);
        } else if (now.day > 1 && (i < 5 || k < 0.2)) {
            const int day = rng_.range(1, now.day - 1);
            activated =
                formatDateTime(addSeconds(LocalDateTime{now.year, now.month, day, 0, 0, 0, 0},
                                          rng_.range(8 * 3600, 18 * 3600)));
        } else {
            activated =
                formatDateTime(addSeconds(firstOfMonth, -std::int64_t{rng_.range(1, 900)} * 86400 +
                                                            rng_.range(8 * 3600, 18 * 3600)));
        }
        // Accounts from index 10 on may start with no money. Every later loop skips them because
        // it tests opening > 0.
        const bool closedAccount = i >= 10 && rng_.chance(0.03);
        addCustomer(randomPersonName(rng_), "", activated, closedAccount ? 0 : randomOpening());
    }

    // Logins, with the special addresses first so every seed shows them.
    int online = 0;
    std::string pairIp = randomPublicIp(rng_), tripleIp = randomPublicIp(rng_);
    for (std::size_t c = 0; c < s_.customers.size(); ++c) {
        if (s_.customers[c].opening <= 0 || !rng_.chance(options.onlineShare)) continue;
        std::string ip;
        // online counts only customers actually logged in. So the 1st and 2nd get the mobile
        // address, the 3rd a Taian one, the 4th and 5th share pairIp, and the 6th to 8th share
        // tripleIp. Fewer logins leave later groups short.
        switch (online++) {
            case 0:
            case 1:
                ip = kMobileIp;
                break;
            case 2:
                ip = randomTaianIp(rng_);
                break;
            case 3:
            case 4:
                ip = pairIp;
                break;
            case 5:
            case 6:
            case 7:
                ip = tripleIp;
                break;
            default:
                ip = assignIp();
        }
        login(c, ip, randomTimeToday(now));
    }

    // Open positions, some of them from earlier days, one at least above 10 lots.
    bool big = false;
    for (std::size_t c = 0; c < s_.customers.size(); ++c) {
        if (s_.customers[c].opening <= 0 || !rng_.chance(options.positionShare)) continue;
        const int n = rng_.range(1, 3);
        for (int k = 0; k < n; ++k) {
            const int qty = randomQty();
            const double holdPrice = s_.price + rng_.range(-40, 40);
            const std::string when =
                rng_.chance(0.5)
                    ? randomTimeToday(now)
                    : formatDateTime(addSeconds(now, -std::int64_t{rng_.range(1, 20)} * 86400));
            const std::string id =
                openPosition(c, randomSize(), qty, rng_.chance(0.55), holdPrice, when, true, false);
            // back() is read only when an id came back, since only then was a position pushed.
            if (!id.empty() && s_.positions.back().qty > 10) big = true;
        }
    }
    if (!big) {
        auto richest = std::max_element(
            s_.customers.begin(), s_.customers.end(),
            [](const SimCustomer& a, const SimCustomer& b) { return a.opening < b.opening; });
        const auto c = static_cast<std::size_t>(richest - s_.customers.begin());
        s_.customers[c].opening = std::max(s_.customers[c].opening, 2000000.0);
        // Skips the means check so this 12-lot position always opens. Raising the opening to at
        // least 2,000,000 keeps the account funded for it.
        openPosition(c, 15, 12, true, s_.price - 5, randomTimeToday(now), false, false);
    }

    // Today's business so far: closed results and fees, then the transfers.
    for (auto& c : s_.customers) {
        if (c.opening <= 0 || !rng_.chance(0.4)) continue;
        // Results grow with the account, capped at 5×. An opening of 250,000 gives scale 2.5, so
        // the fee falls between 50 and 1,500.
        const double scale = std::min(c.opening / 100000.0, 5.0);
        c.closedPl = round2(rng_.uniform(-3000, 3000) * scale);
        c.fee = round2(rng_.uniform(20, 600) * scale);
    }
    const int transfers = rng_.range(8, 20);
    for (int k = 0; k < transfers; ++k) {
        const auto c =
            static_cast<std::size_t>(rng_.range(0, static_cast<int>(s_.customers.size()) - 1));
        double amount = randomTransferAmount();
        if (k == 0) amount = 10000 + rng_.range(1, 400) * 100;  // one above the alarm level
        // The first transfer is always a deposit (the || skips the draw) of 10,100 to 50,000, and
        // it still fails with 10% chance. The second always fails. Any customer may be picked,
        // including ones with no money.
        addTransfer(c, k == 0 || rng_.chance(0.6), amount, k == 1 || rng_.chance(0.1),
                    randomTimeToday(now));
    }
    // Transfers were made in random time order, so the list is ordered by its time text.
    std::sort(s_.transfers.begin(), s_.transfers.end(),
              [](const SimTransfer& a, const SimTransfer& b) { return a.time < b.time; });

    double total = 0;
    for (const auto& c : s_.customers) total += c.opening;
    // 3,000,000 plus 12% of all openings plus up to 500,000.
    s_.memberOpening = round2(3000000 + total * 0.12 + rng_.range(0, 500000));
}

void SimModel::rollDay() {
    const LocalDateTime now = clock_.now();
    const std::string today = formatDate(now);
    // Only a change in the date text counts as a new day.
    if (today == day_) return;
    // A new trading day: yesterday's equity becomes the opening balance.
    const auto f = customerFigures(s_);
    for (std::size_t i = 0; i < s_.customers.size(); ++i) {
        auto& c = s_.customers[i];
        // Equity minus floating profit leaves opening + fundio + closedPl - fee, floored at zero.
        // Example: 100,000 + 5,000 + 1,200 - 200 gives 106,000. Open positions stay open.
        c.opening = round2(std::max(0.0, f[i].equity - f[i].holdPl));
        c.fundio = c.closedPl = c.fee = 0;
    }
    s_.high = s_.low = s_.price;
    day_ = today;
}

// The returned index is how positions, transfers and events refer to the customer afterwards.
std::size_t SimModel::addCustomer(const std::string& name, const std::string& no,
                                  const std::string& activated, double opening) {
    SimCustomer c;
    c.no = no.empty() ? nextCustomerNo() : no;
    c.name = name;
    c.org = randomOrganisation(rng_);
    c.broker = randomBroker(rng_);
    c.phone = randomPhone(rng_);
    c.activated = activated;
    c.opening = round2(opening);
    s_.customers.push_back(c);
    return s_.customers.size() - 1;
}

std::string SimModel::nextCustomerNo() const {
    // The first customer gets suffix 100001, the second 100002.
    return s_.memberNo + std::to_string(100001 + s_.customers.size());
}

void SimModel::login(std::size_t c, const std::string& ip, const std::string& when) {
    auto& cu = s_.customers[c];
    cu.online = true;
    cu.ip = ip;
    cu.loginTime = when;
    // A repeat login overwrites the address and time, but it still counts.
    ++s_.loginSerial;
}

std::string SimModel::assignIp() {
    // 7% mobile and 7% Taian. 8% reuse the address of some online non-mobile customer, or a public
    // one if there is none. The rest get a fresh public address.
    const double k = rng_.unit();
    if (k < 0.07) return kMobileIp;
    if (k < 0.14) return randomTaianIp(rng_);
    if (k < 0.22) {
        std::vector<std::string> candidates;
        for (const auto& c : s_.customers) {
            if (c.online && c.ip != kMobileIp) candidates.push_back(c.ip);
        }
        if (!candidates.empty()) {
            return candidates[static_cast<std::size_t>(
                rng_.range(0, static_cast<int>(candidates.size()) - 1))];
        }
    }
    return randomPublicIp(rng_);
}

double SimModel::equityOf(std::size_t c) const {
    const auto& cu = s_.customers[c];
    double hold = 0;
    for (const auto& p : s_.positions) {
        if (p.customer == c) hold += floatingPl(p, s_.price);
    }
    // Same formula as customerFigures, for one customer.
    return cu.opening + cu.fundio + cu.closedPl + hold - cu.fee;
}

double SimModel::marginOf(std::size_t c) const {
    double m = 0;
    for (const auto& p : s_.positions) {
        if (p.customer == c) m += positionMargin(p, s_.price);
    }
    return m;
}

std::string SimModel::openPosition(std::size_t c, int size, int qty, bool buy, double price,
                                   const std::string& when, bool withinMeans, bool chargeFee) {
    SimPosition p;
    p.customer = c;
    p.size = size;
    p.qty = qty;
    p.buy = buy;
    p.holdPrice = round2(price);
    if (withinMeans) {
        // Ordinary business stays within the customer's means; scripted positions do not.
        const double room = equityOf(c) * 0.7 - marginOf(c);
        const double perLot = positionMargin(p, s_.price) / qty;
        p.qty = std::min(qty, static_cast<int>(room / perLot));
        // Nothing is recorded and no serial is used when not even one lot fits.
        if (p.qty < 1) return {};
    }
    if (rng_.chance(0.3)) {
        // Stops sit on the losing side and targets on the winning side of the hold price for the
        // chosen direction.
        p.stopLoss = buy ? p.holdPrice - rng_.range(10, 60) : p.holdPrice + rng_.range(10, 60);
        p.stopProfit = buy ? p.holdPrice + rng_.range(10, 80) : p.holdPrice - rng_.range(10, 80);
    }
    p.holdTime = when;
    // The serial grows across all days, so the suffix alone keeps ids distinct.
    p.id = compactDate(when) + std::to_string(100000 + ++s_.positionSerial);
    if (chargeFee) {
        // The opening fee is taken at the hold price.
        s_.customers[c].fee = round2(s_.customers[c].fee + p.holdPrice * p.size * p.qty * kFeeRate);
    }
    s_.positions.push_back(p);
    return p.id;
}

void SimModel::closePosition(std::size_t index, int qty) {
    auto& p = s_.positions[index];
    // qty is clamped to between one lot and what is held, so 0 closes 1 and 8 against 5 held
    // closes all 5.
    qty = std::clamp(qty, 1, p.qty);
    auto& c = s_.customers[p.customer];
    SimPosition part = p;
    part.qty = qty;
    // Profit is booked on a copy carrying only the closed lots, at the current price.
    c.closedPl = round2(c.closedPl + floatingPl(part, s_.price));
    c.fee = round2(c.fee + s_.price * p.size * qty * kFeeRate);
    if (qty == p.qty) {
        // Erasing shifts later positions down, so indices taken before this call are stale.
        s_.positions.erase(s_.positions.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        p.qty -= qty;
    }
}

std::string SimModel::addTransfer(std::size_t c, bool deposit, double amount, bool failed,
                                  const std::string& when) {
    SimTransfer t;
    t.customer = c;
    t.deposit = deposit;
    t.amount = round2(amount);
    t.failed = failed;
    t.time = when;
    t.bank = randomBank(rng_);
    t.key = compactDate(when) + std::to_string(1000000 + ++s_.transferSerial);
    // Failed transfers stay in the list but leave the funds untouched.
    if (!failed) {
        auto& cu = s_.customers[c];
        cu.fundio = round2(cu.fundio + (deposit ? amount : -amount));
    }
    s_.transfers.push_back(t);
    return t.key;
}

int SimModel::randomSize() {
    const double k = rng_.unit();
    // 30% size 50, 35% size 15, 35% size 1.
    return k < 0.3 ? 50 : k < 0.65 ? 15 : 1;
}

int SimModel::randomQty() {
    const double k = rng_.unit();
    // 85% 1 to 5 lots, 10% 6 to 10, 5% 11 to 30. Only the last band passes the 10-lot test in
    // init.
    if (k < 0.85) return rng_.range(1, 5);
    if (k < 0.95) return rng_.range(6, 10);
    return rng_.range(11, 30);
}

double SimModel::randomTransferAmount() {
    const double k = rng_.unit();
    // Whole hundreds: 100 to 900, 1,000 to 9,900, or 10,000 to 100,000.
    if (k < 0.15) return rng_.range(1, 9) * 100;
    if (k < 0.65) return rng_.range(10, 99) * 100;
    return rng_.range(100, 1000) * 100;
}

double SimModel::randomOpening() {
    const double k = rng_.unit();
    // 30% whole thousands from 5,000 to 50,000. Otherwise, 50% give 50,000 to 300,000 and 20% give
    // 300,000 to 3,000,000, each plus up to 999.99.
    if (k < 0.3) return rng_.range(5, 50) * 1000;
    if (k < 0.8) return rng_.range(50, 300) * 1000 + rng_.range(0, 99999) / 100.0;
    return rng_.range(300, 3000) * 1000 + rng_.range(0, 99999) / 100.0;
}

std::string SimModel::randomTimeToday(const LocalDateTime& now) {
    const int secondsToday = now.hour * 3600 + now.minute * 60 + now.second;
    // Results fall between 08:00 and now, never later than now. Before 08:00 the range shrinks to
    // the current second: at 06:00 both ends are 21,600.
    const int from = std::min(secondsToday, 8 * 3600);
    const LocalDateTime midnight{now.year, now.month, now.day, 0, 0, 0, 0};
    return formatDateTime(addSeconds(midnight, rng_.range(from, secondsToday)));
}

}  // namespace vantrell::sim
