#include <string>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"

namespace vantrell {
namespace {

TEST(DecodeAnswer, ByTaskEncoding) {
    const std::string text = "<td title=\"张三\">入金 5,000.00</td>";
    const std::string gb = utf8ToGb18030(text);
    ASSERT_NE(gb, text);
    EXPECT_EQ(decodeAnswer(gb, AnswerEncoding::Gb18030), text);
    EXPECT_EQ(decodeAnswer(text, AnswerEncoding::Utf8), text);
    // GB18030 bytes read as UTF-8 are not taken for the text.
    EXPECT_NE(decodeAnswer(gb, AnswerEncoding::Utf8), text);
    // The wrong encoding does not throw; invalid bytes become U+FFFD.
    EXPECT_EQ(decodeAnswer("a\xFF"
                           "b",
                           AnswerEncoding::Utf8),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(decodeAnswer("", AnswerEncoding::Gb18030), "");
}

}  // namespace
}  // namespace vantrell
