#include "core/charts/decimate.h"

#include <algorithm>
#include <cmath>

namespace vantrell {

std::vector<ChartPoint> decimate(const std::vector<ChartPoint>& points, double x0, double x1,
                                 int columns) {
    if (columns <= 0 || x1 <= x0 || points.size() <= 2 * static_cast<std::size_t>(columns))
        return points;
    const double perColumn = columns / (x1 - x0);
    auto columnOf = [&](double x) {
        return std::clamp(static_cast<long long>(std::floor((x - x0) * perColumn)), -1LL,
                          static_cast<long long>(columns));
    };
    std::vector<ChartPoint> out;
    out.reserve(2 * static_cast<std::size_t>(columns) + 4);
    out.push_back(points.front());
    std::size_t i = 0;
    while (i < points.size()) {
        const long long column = columnOf(points[i].x);
        std::size_t lo = i, hi = i, j = i + 1;
        for (; j < points.size() && columnOf(points[j].x) == column; ++j) {
            if (points[j].y < points[lo].y) lo = j;
            if (points[j].y > points[hi].y) hi = j;
        }
        if (std::min(lo, hi) != 0) out.push_back(points[std::min(lo, hi)]);
        if (lo != hi) out.push_back(points[std::max(lo, hi)]);
        i = j;
    }
    if (out.size() == 1 || !(out.back() == points.back())) out.push_back(points.back());
    return out;
}

}  // namespace vantrell
