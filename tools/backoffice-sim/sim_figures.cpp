#include "sim_figures.h"

#include <cmath>
#include <cstdio>

namespace vantrell::sim {

double floatingPl(const SimPosition& p, double price) {
    return (price - p.holdPrice) * p.size * p.qty * (p.buy ? 1 : -1);
}

double positionMargin(const SimPosition& p, double price) {
    return price * p.size * p.qty * kMarginRate;
}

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
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f%%", x.equity > 0 ? x.margin / x.equity * 100 : 0.0);
        x.risk = buf;
    }
    return f;
}

std::string money(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string r = buf;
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
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + digits.substr(dot);
}

double wholeOf(double v) {
    const std::string t = money(v);
    return std::trunc(std::stod(t));
}

}  // namespace vantrell::sim
