#include "core/charts/decimate.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace vantrell::testing {
namespace {

std::vector<ChartPoint> randomWalk(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0, 3);
    std::vector<ChartPoint> out;
    double y = 3900;
    for (std::size_t i = 0; i < n; ++i) out.push_back({static_cast<double>(i), y += step(rng)});
    return out;
}

TEST(Decimate, KeepsEveryColumnsMinimumAndMaximum) {
    struct Case {
        const char* name;
        std::size_t points;
        int columns;
    };
    const Case cases[] = {
        {"a day of seconds on a wide screen", 86400, 1920},
        {"a day of seconds on a narrow chart", 86400, 317},
        {"a few points more than two a column", 25, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = randomWalk(c.points, 7);
        const double x1 = static_cast<double>(c.points);
        const auto kept = decimate(points, 0, x1, c.columns);
        ASSERT_LE(kept.size(), 2u * static_cast<std::size_t>(c.columns) + 2);
        EXPECT_TRUE(
            std::is_sorted(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.x < b.x; }));
        EXPECT_EQ(kept.front(), points.front());
        EXPECT_EQ(kept.back(), points.back());  // the latest figure
        auto columnOf = [&](double x) { return static_cast<int>(x * c.columns / x1); };
        std::vector<double> lo(c.columns, INFINITY), hi(c.columns, -INFINITY);
        for (const auto& p : points) {
            const int col = columnOf(p.x);
            lo[col] = std::min(lo[col], p.y);
            hi[col] = std::max(hi[col], p.y);
        }
        std::vector<bool> loKept(c.columns), hiKept(c.columns);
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

TEST(Decimate, ASpikeOfOnePointSurvives) {
    std::vector<ChartPoint> flat;
    for (int i = 0; i < 10000; ++i) flat.push_back({static_cast<double>(i), 100});
    flat[4321].y = 180;
    flat[8765].y = 20;
    const auto kept = decimate(flat, 0, 10000, 100);
    EXPECT_LE(kept.size(), 200u);
    EXPECT_NE(std::find(kept.begin(), kept.end(), ChartPoint{4321, 180}), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), ChartPoint{8765, 20}), kept.end());
}

TEST(Decimate, FewPointsComeBackAsTheyAre) {
    const auto points = randomWalk(40, 3);
    EXPECT_EQ(decimate(points, 0, 40, 20), points);
    EXPECT_EQ(decimate(points, 0, 40, 0), points);
}

}  // namespace
}  // namespace vantrell::testing
