/*
 * Checks that date-time fields format as zero-padded text and convert to Unix seconds as UTC, and
 * that a log line joins timestamp and text with "=>".
 */
#include "core/base/clock.h"

#include <gtest/gtest.h>

#include "core/base/logger.h"

namespace vantrell {
namespace {

TEST(Clock, FormatsAndUnixTimeTakeLocalTimeAsUtc) {
    const LocalDateTime t{2014, 3, 5, 9, 31, 7};
    EXPECT_EQ(formatDateTime(t), "2014-03-05 09:31:07");
    EXPECT_EQ(formatDate(t), "2014-03-05");
    EXPECT_EQ(formatMonth(t), "2014-03");
    EXPECT_EQ(unixSecondsAsUtc(t), 1394011867);
    // The epoch giving zero shows no local offset is applied.
    EXPECT_EQ(unixSecondsAsUtc(LocalDateTime{1970, 1, 1, 0, 0, 0}), 0);
}

TEST(Logger, LineIsDateTimeArrowText) {
    EXPECT_EQ(formatLogLine(LocalDateTime{2014, 3, 5, 9, 31, 7}, "启动开始..."),
              "2014-03-05 09:31:07=>启动开始...");
}

}  // namespace
}  // namespace vantrell
