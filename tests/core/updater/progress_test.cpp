/*
 * Tests the download progress helpers. formatSize turns a byte count into KB or MB text.
 * ProgressBar maps a value against its maximum onto a track of pixels. ProgressMeter drives both
 * from the clock and decides when a fresh view with size, speed and bar width is due. The meter
 * tests install a FixedClock as the global Clock for their duration.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/updater/progress_bar.h"
#include "core/updater/progress_meter.h"
#include "core/updater/size_text.h"

namespace vantrell {
namespace {

// Bytes become whole kilobytes, rounded half to even: 1536 (1.5) gives 2, 2560 (2.5) gives 2, and
// 1024512 (1000.5) gives 1000. A rounded 1000 KB still shows as KB. From 1001 KB the text is that
// number over 1024 in MB, so 1001 shows as 0.98.
TEST(FormatSize, KilobytesRoundedHalfToEvenThenMegabytesOfThem) {
    const struct {
        std::int32_t bytes;
        const char* text;
    } cases[] = {
        {1048576, "1.00 MB"}, {512000, "500 KB"},   {1025024, "0.98 MB"},
        {1536, "2 KB"},       {2560, "2 KB"},       {0, "0 KB"},
        {1024000, "1000 KB"}, {1024512, "1000 KB"}, {1025536, "0.98 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatSize(c.bytes), c.text) << c.bytes;
}

// position is value divided by a step of max/100, in integers. Width is position × 543 / 100,
// truncated. For example, 123456/10000 = 12, and 12 × 543/100 = 65.
TEST(ProgressBar, WholePercentagesOfTheTrack) {
    const struct {
        std::int32_t max;
        std::int32_t value;
        int position;
        int width;
    } cases[] = {
        {1000000, 123456, 12, 65},
        {1000000, 500000, 50, 271},
        {1000000, 1000000, 100, 543},
        {199, 199, 199, 1080},  // the step of 1 lets the percentage pass 100
        {99, 50, 0, 0},         // below 100 bytes: no step, the bar stays empty
        {0, 0, 0, 0},           // total not announced
    };
    for (const auto& c : cases) {
        ProgressBar bar;
        bar.setMax(c.max);
        bar.setPosition(c.value);
        EXPECT_EQ(bar.position(), c.position) << c.max << "/" << c.value;
        EXPECT_EQ(bar.width(), c.width) << c.max << "/" << c.value;
    }
}

TEST(ProgressBar, FinishShowsAtLeastTheWholeTrack) {
    for (const std::int32_t max : {0, 50, 1000000, 1099}) {
        ProgressBar bar;
        bar.setMax(max);
        bar.finish();
        // finish never leaves the bar short of the full track, even with no total or a total too
        // small for a step.
        EXPECT_GE(bar.width(), ProgressBar::kTrackWidth) << max;
    }
}

class ProgressMeterTest : public ::testing::Test {
  protected:
    // Installs the fixture clock globally and removes it in TearDown, so no later test reads this
    // fixture's clock.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    // Moves the tick counter and the wall clock together.
    void advance(int ms) {
        clock.advanceMs(ms);
        wallMs += ms;
        // wallMs goes straight into the seconds field, so a test must stay under 60000 ms in all.
        LocalDateTime t{2014, 3, 5, 9, 31, 0};
        t.second = wallMs / 1000;
        t.millisecond = wallMs % 1000;
        clock.set(t);
    }
    FixedClock clock{LocalDateTime{2014, 3, 5, 9, 31, 0}};
    int wallMs = 0;
};

TEST_F(ProgressMeterTest, RefreshesEvery800MsOrInTheSameTick) {
    ProgressMeter m;
    m.start();
    const ProgressView begin = m.workBegin(1000000);
    // 1000000 bytes is 976.56 KB, shown as 977.
    EXPECT_EQ(begin.total, "文件共:977 KB");
    EXPECT_FALSE(begin.downloaded);

    advance(300);
    // No view is due until 800 ms of ticks have passed since the start.
    EXPECT_FALSE(m.work(100000));
    advance(300);
    EXPECT_FALSE(m.work(200000));
    advance(200);  // 800 ms after the start
    auto v = m.work(123456);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->downloaded, "已下载:121 KB");
    // Speed is bytes since the last view over the elapsed milliseconds: 123456 / 800 = 154.32. The
    // 123456 bytes are 120.56 KB, shown as 121.
    EXPECT_EQ(v->speed, "下载速度:154.32kb/s");  // 123456 bytes in 800 ms
    EXPECT_EQ(v->barWidth, 65);

    // Still the same tick: refreshed, with an elapsed time of 0 taken as 1 ms.
    v = m.work(124456);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->speed, "下载速度:1000.00kb/s");

    advance(1000);
    v = m.work(624456);
    ASSERT_TRUE(v);
    // 624456 − 124456 = 500000 bytes over 1000 ms gives 500.00. The bar is at 62 %, so 62 ×
    // 543/100 = 336.
    EXPECT_EQ(v->speed, "下载速度:500.00kb/s");
    EXPECT_EQ(v->barWidth, 336);  // 62 %

    EXPECT_EQ(m.workEnd().barWidth, 543);
}

TEST_F(ProgressMeterTest, TickGoingBackwardsChangesNothing) {
    ProgressMeter m;
    clock.advanceMs(5000);
    m.start();
    m.workBegin(1000000);
    clock.advanceMs(-10);
    // The tick is now 10 ms behind the start, and no view is produced.
    EXPECT_FALSE(m.work(10));
}

TEST_F(ProgressMeterTest, TotalTooSmallForAStepKeepsTheBarEmptyThenFull) {
    ProgressMeter m;
    m.start();
    EXPECT_EQ(m.workBegin(0).total, "文件共:0 KB");
    advance(800);
    auto v = m.work(40);
    ASSERT_TRUE(v);
    // With a zero total, views still come every 800 ms, but the bar stays at 0 until workEnd fills
    // it.
    EXPECT_EQ(v->barWidth, 0);
    EXPECT_EQ(m.workEnd().barWidth, 543);
}

}  // namespace
}  // namespace vantrell
