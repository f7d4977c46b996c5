/*
 * Checks decimate, which thins a line of times and figures between x0 and x1 to at most about two
 * points per pixel column, skipping unknown (NaN) figures, while keeping each column's minimum and
 * maximum and the first and last known points. Line holds the raw vectors and gives the known
 * points as the reference.
 */
#include "core/charts/decimate.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace vantrell::testing {
namespace {

// A line as the chart keeps it: times and figures, NaN where unknown.
struct Line {
    // xs and ys have the same length; NaN in ys marks an unknown figure.
    std::vector<double> xs, ys;
    std::vector<ChartPoint> points() const {
        std::vector<ChartPoint> out;
        for (std::size_t i = 0; i < xs.size(); ++i)
            if (!std::isnan(ys[i])) out.push_back({xs[i], ys[i]});
        return out;
    }
    // The span always starts at 0, so columns cover [0, x1).
    std::vector<ChartPoint> decimated(double x1, int columns) const {
        return decimate(xs, ys, 0, x1, columns);
    }
};

// A random walk; every gap-th figure unknown (none for gap 0).
Line randomWalk(std::size_t n, unsigned seed, std::size_t gap = 0) {
    // A fixed seed makes each line the same from run to run.
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0, 3);
    Line out;
    double y = 3900;
    for (std::size_t i = 0; i < n; ++i) {
        out.xs.push_back(static_cast<double>(i));
        y += step(rng);
        // With gap 3, indices 0, 3, 6 and so on are unknown, the first figure among them.
        out.ys.push_back(gap && i % gap == 0 ? NAN : y);
    }
    return out;
}

TEST(Decimate, KeepsEveryColumnsMinimumAndMaximum) {
    struct Case {
        const char* name;
        std::size_t points;
        int columns;
        std::size_t gap;
    };
    const Case cases[] = {
        {"a day of seconds on a wide screen", 86400, 1920, 0},
        {"a day of seconds on a narrow chart", 86400, 317, 0},
        {"a few points more than two a column", 25, 12, 0},
        {"unknown figures, the first one too", 86400, 1000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = randomWalk(c.points, 7, c.gap);
        const auto points = line.points();
        const double x1 = static_cast<double>(c.points);
        const auto kept = line.decimated(x1, c.columns);
        // At most two points per column plus two: 1920 columns allow 3842 points.
        ASSERT_LE(kept.size(), 2u * static_cast<std::size_t>(c.columns) + 2);
        EXPECT_TRUE(
            std::is_sorted(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.x < b.x; }));
        EXPECT_EQ(kept.front(), points.front());
        EXPECT_EQ(kept.back(), points.back());  // the latest figure
        // Worked example: 86400 points on 1920 columns give 45 seconds each, so x = 45 falls at 45
        // * 1920 / 86400 = 1, column 1.
        auto columnOf = [&](double x) { return static_cast<int>(x * c.columns / x1); };
        // The reference extremes come from every known point; a column without one stays at
        // INFINITY and is skipped below.
        std::vector<double> lo(c.columns, INFINITY), hi(c.columns, -INFINITY);
        for (const auto& p : points) {
            const int col = columnOf(p.x);
            lo[col] = std::min(lo[col], p.y);
            hi[col] = std::max(hi[col], p.y);
        }
        std::vector<bool> loKept(c.columns), hiKept(c.columns);
        // A kept point counts as a column's extreme by value, so any point of equal height in that
        // column serves.
        for (const auto& p : kept) {
            const int col = columnOf(p.x);
            loKept[col] = loKept[col] || p.y == lo[col];
            hiKept[col] = hiKept[col] || p.y == hi[col];
        }
        for (int col = 0; col < c.columns; ++col) {
            if (lo[col] == INFINITY) continue;
            ASSERT_TRUE(loKept[col]) << "column " << col << " lost its minimum";
            ASSERT_TRUE(hiKept[col]) << "column " << col << " lost its maximum";
        }
    }
}

// A flat line of 10000 points on 100 columns, 100 points each: a single point up and a single
// point down must both be kept.
TEST(Decimate, ASpikeOfOnePointSurvives) {
    Line flat;
    for (int i = 0; i < 10000; ++i) flat.xs.push_back(i), flat.ys.push_back(100);
    flat.ys[4321] = 180;
    flat.ys[8765] = 20;
    const auto kept = flat.decimated(10000, 100);
    EXPECT_LE(kept.size(), 200u);
    EXPECT_NE(std::find(kept.begin(), kept.end(), ChartPoint{4321, 180}), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), ChartPoint{8765, 20}), kept.end());
}

// 40 points with every 7th unknown leave 34 known, within two per column for 20 columns, so they
// come back unchanged; 0 columns does the same.
TEST(Decimate, FewPointsComeBackAsTheyAre) {
    const auto line = randomWalk(40, 3, 7);
    EXPECT_EQ(line.decimated(40, 20), line.points());
    EXPECT_EQ(line.decimated(40, 0), line.points());
}

// One known figure gives that one point; none gives an empty line.
TEST(Decimate, ALineOfOneKnownFigureIsThatPoint) {
    Line line;
    for (int i = 0; i < 1000; ++i) line.xs.push_back(i), line.ys.push_back(i == 500 ? 7 : NAN);
    EXPECT_EQ(line.decimated(1000, 10), (std::vector<ChartPoint>{{500, 7}}));
    line.ys[500] = NAN;
    EXPECT_TRUE(line.decimated(1000, 10).empty());
}

}  // namespace
}  // namespace vantrell::testing
