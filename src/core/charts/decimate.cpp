/*
 * Thins a line for drawing. Short lines or an empty range pass through without their NaN points.
 * Otherwise each pixel column keeps its lowest and highest known point in x order, plus the line's
 * first and last known point.
 */
#include "core/charts/decimate.h"

#include <algorithm>
#include <cmath>

namespace vantrell {

std::vector<ChartPoint> decimate(std::span<const double> xs, std::span<const double> ys, double x0,
                                 double x1, int columns) {
    const std::size_t n = std::min(xs.size(), ys.size());
    std::vector<ChartPoint> out;
    if (columns <= 0 || x1 <= x0 || n <= 2 * static_cast<std::size_t>(columns)) {
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isnan(ys[i])) out.push_back({xs[i], ys[i]});
        return out;
    }
    // Points before x0 clamp to column -1 and those at or after x1 to columns, so each outside run
    // is one group: with x0=0, x1=100, columns=10, x=37 lands in column 3.
    const double perColumn = columns / (x1 - x0);
    auto columnOf = [&](double x) {
        return std::clamp(static_cast<long long>(std::floor((x - x0) * perColumn)), -1LL,
                          static_cast<long long>(columns));
    };
    std::size_t first = 0, last = n;
    while (first < n && std::isnan(ys[first])) ++first;
    while (last > first && std::isnan(ys[last - 1])) --last;
    if (first == last) return out;
    out.reserve(2 * static_cast<std::size_t>(columns) + 4);
    out.push_back({xs[first], ys[first]});
    std::size_t i = first;
    while (i < last) {
        const long long column = columnOf(xs[i]);
        std::size_t lo = i, hi = i, j = i + 1;
        for (; j < last && columnOf(xs[j]) == column; ++j) {
            if (std::isnan(ys[j])) continue;
            if (ys[j] < ys[lo]) lo = j;
            if (ys[j] > ys[hi]) hi = j;
        }
        // The first point is already in out, so it is not pushed again when it is the earlier
        // extreme; the later extreme follows only when lo and hi differ.
        if (std::min(lo, hi) != first) out.push_back({xs[std::min(lo, hi)], ys[std::min(lo, hi)]});
        if (lo != hi) out.push_back({xs[std::max(lo, hi)], ys[std::max(lo, hi)]});
        // The next column starts at its first known figure.
        for (i = j; i < last && std::isnan(ys[i]); ++i) {
        }
    }
    if (out.back().x != xs[last - 1]) out.push_back({xs[last - 1], ys[last - 1]});
    return out;
}

}  // namespace vantrell
