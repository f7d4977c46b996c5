/*
 * Works out money figures from a state copy. It derives floating profit and margin per position at
 * one price, sums them per customer into equity, available funds and a risk ratio, and formats
 * amounts as two-decimal texts.
 */
#include "sim_figures.h"

#include <cmath>
#include <cstdio>

#include "core/base/text_ops.h"

namespace vantrell::sim {

double floatingPl(const SimPosition& p, double price) {
    // Sign follows direction. Example: a buy held at 3600 now at 3610, size 15, qty 2, gives 10 ×
    // 15 × 2 = 300. The same sell gives -300.
    return (price - p.holdPrice) * p.size * p.qty * (p.buy ? 1 : -1);
}

double positionMargin(const SimPosition& p, double price) {
    return price * p.size * p.qty * kMarginRate;
}

// Each position's customer must be a valid index into customers, since it indexes f directly.
std::vector<CustomerFigures> customerFigures(const SimState& s) {
    std::vector<CustomerFigures> f(s.customers.size());
    for (const auto& p : s.positions) {
        f[p.customer].holdPl += floatingPl(p, s.price);
        f[p.customer].margin += positionMargin(p, s.price);
    }
    for (std::size_t i = 0; i < f.size(); ++i) {
        const auto& c = s.customers[i];
        auto& x = f[i];
        x.equity = c.opening + c.fundio + c.closedPl + x.holdPl - c.fee;
        x.available = x.equity - x.margin - c.frozenMargin - c.frozenFee;
        // Non-positive equity shows "0.00%" rather than dividing by it.
        x.risk = vantrell::formatFixed(x.equity > 0 ? x.margin / x.equity * 100 : 0.0, 2) + "%";
    }
    return f;
}

std::string money(double v) {
    // Not printf: the simulator runs inside test programs that switch the C locale.
    std::string r = vantrell::formatFixed(v, 2);
    // A small negative amount that rounds to zero would otherwise print with a minus sign.
    if (r == "-0.00") r = "0.00";
    return r;
}

std::string moneyGrouped(double v) {
    std::string plain = money(v);
    const bool negative = plain[0] == '-';
    std::string digits = plain.substr(negative ? 1 : 0);
    const auto dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three.
        // For "1234567" that is before index 1 and index 4, giving "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + digits.substr(dot);
}

double wholeOf(double v) {
    const std::string t = money(v);
    // Rounds to two decimals before cutting, so 12.999 gives 13 while -3.7 gives -3.
    return std::trunc(vantrell::toNumber(t));
}

}  // namespace vantrell::sim
