#pragma once

#include <vector>

namespace vantrell {

struct ChartPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// The points of a line worth drawing `columns` pixels wide over [x0, x1): in each pixel column
// its lowest and its highest point, in x order, so no peak or trough is lost, and the line's
// first and last point (the latest figure). Points must be in x order; a line of at most two
// points a column comes back as it is.
std::vector<ChartPoint> decimate(const std::vector<ChartPoint>& points, double x0, double x1,
                                 int columns);

}  // namespace vantrell
