/*
 * Runs one tick of ordinary business under the model's lock. It rolls the day first, moves the
 * price within fixed bounds, then tries each kind of business with its own probability: login,
 * logout, opening, closing, transfer and a new account. Each attempt draws from the shared
 * generator, so the order of the steps fixes what a seed produces.
 */
#include <algorithm>

#include "sim_model.h"
#include "sim_names.h"

namespace vantrell::sim {

void SimModel::churnStep() {
    std::lock_guard lock(mutex_);
    rollDay();
    const LocalDateTime now = clock_.now();
    const std::string when = formatDateTime(now);
    const int n = static_cast<int>(s_.customers.size());

    // The price walks by a few points, now and then it jumps.
    int step = rng_.range(-3, 3);
    // About 2% of ticks jump 5 to 12 points either way instead of walking -3 to 3. The price is
    // then held between 2,500 and 6,000.
    if (rng_.chance(0.02)) step = rng_.chance(0.5) ? rng_.range(5, 12) : -rng_.range(5, 12);
    s_.price = std::clamp(s_.price + step, 2500.0, 6000.0);
    s_.high = std::max(s_.high, s_.price);
    s_.low = std::min(s_.low, s_.price);
    s_.quoteTime = when;

    int online = 0;
    for (const auto& c : s_.customers) online += c.online ? 1 : 0;

    // online is counted once before both steps. A login only happens when the picked customer is
    // offline and has money.
    if (rng_.chance(0.10) && online < n * 0.85) {
        const auto c = static_cast<std::size_t>(rng_.range(0, n - 1));
        if (!s_.customers[c].online && s_.customers[c].opening > 0) login(c, assignIp(), when);
    }
    // Keeps at least a few customers online. The picked customer may already be offline, which
    // changes nothing.
    if (rng_.chance(0.08) && online > 5) {
        const auto c = static_cast<std::size_t>(rng_.range(0, n - 1));
        s_.customers[c].online = false;
    }
    if (rng_.chance(0.22)) {
        const auto c = static_cast<std::size_t>(rng_.range(0, n - 1));
        if (s_.customers[c].opening > 0) {
            openPosition(c, randomSize(), randomQty(), rng_.chance(0.55), s_.price, when, true,
                         true);
        }
    }
    if (rng_.chance(0.15) && !s_.positions.empty()) {
        const auto p =
            static_cast<std::size_t>(rng_.range(0, static_cast<int>(s_.positions.size()) - 1));
        // 30% close one lot, otherwise the whole position.
        closePosition(p, rng_.chance(0.3) ? 1 : s_.positions[p].qty);
    }
    if (rng_.chance(0.08)) {
        const auto c = static_cast<std::size_t>(rng_.range(0, n - 1));
        if (s_.customers[c].opening > 0) {
            const double amount = randomTransferAmount();
            bool deposit = rng_.chance(0.6);
            // A withdrawal larger than equity less margin becomes a deposit instead.
            if (!deposit && equityOf(c) - marginOf(c) < amount) deposit = true;
            addTransfer(c, deposit, amount, rng_.chance(0.1), when);
        }
    }
    // Rare new account, activated at this tick.
    if (rng_.chance(0.005)) addCustomer(randomPersonName(rng_), "", when, randomOpening());
}

}  // namespace vantrell::sim
