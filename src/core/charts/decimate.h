#pragma once

#include <span>
#include <vector>

namespace vantrell {

struct ChartPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// The points of a line worth drawing `columns` pixels wide over [x0, x1): in each pixel column
// its lowest and its highest point, in x order, so no peak or trough is lost, and the line's
// first and last point (the latest figure). The line is given as xs (in order) and ys of the
// same length; a NaN y is no point. A line of at most two samples a column comes back whole.
std::vector<ChartPoint> decimate(std::span<const double> xs, std::span<const double> ys, double x0,
                                 double x1, int columns);

}  // namespace vantrell
