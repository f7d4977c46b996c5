#include "core/base/fp_mask.h"

#include <cfenv>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

TEST(FloatingPoint, DivisionByZeroAndOverflowGiveInfinityOnAnyThread) {
    // Linux starts with every exception masked: unmask some first, or an empty mask passes.
    feenableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    ASSERT_NE(fegetexcept(), 0);
    maskFloatingPointExceptions();
    EXPECT_EQ(fegetexcept(), 0);
    auto check = [] {
        volatile double zero = 0.0, big = 1e308;
        EXPECT_TRUE(std::isinf(1.0 / zero));
        EXPECT_TRUE(std::isnan(zero / zero));
        EXPECT_TRUE(std::isinf(big * 10));
    };
    check();
    std::thread worker(check);
    worker.join();
}

}  // namespace
}  // namespace vantrell
