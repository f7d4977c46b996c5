#include <string>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"

namespace vantrell {
namespace {

TEST(DecodeAnswer, ByTaskEncoding) {
    const std::string text = "<td title=\"张三\">入金 5,000.00</td>";
    const std::string gb = utf8ToGb18030(text);
    ASSERT_NE(gb, text);
    EXPECT_EQ(decodeAnswer(gb, 2), text);
    EXPECT_EQ(decodeAnswer(text, 1), text);
    EXPECT_EQ(decodeAnswer(text, 0), text);  // any value but 2 is UTF-8
    // The wrong encoding does not throw; invalid bytes become U+FFFD.
    EXPECT_EQ(decodeAnswer("a\xFF"
                           "b",
                           1),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(decodeAnswer("", 2), "");
}

}  // namespace
}  // namespace vantrell
