/*
 * Tables urlEncode. Letters, digits and !$'()*-.@_ pass through, and space becomes '+'. Every
 * other byte becomes %XX in upper-case hex, one group per UTF-8 byte. The input ends at the first
 * zero byte.
 */
#include "core/alerts/url_encode.h"

#include <string>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

struct Case {
    const char* name;
    std::string in;
    std::string out;
};

TEST(UrlEncode, Table) {
    const Case cases[] = {
        {"space is plus, tilde encoded", "a ~", "a+%7E"},
        {"percent sign", "100%", "100%25"},
        {"kept punctuation", "!$'()*-.@_", "!$'()*-.@_"},
        {"letters and digits", "AZaz09", "AZaz09"},
        {"query characters", "&=?+,/:;#", "%26%3D%3F%2B%2C%2F%3A%3B%23"},
        {"other printables", "\"<>[\\]^`{|}", "%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
        {"control and delete bytes", "\t\r\n\x7f", "%09%0D%0A%7F"},
        {"Chinese: three upper-case groups each", "大单", "%E5%A4%A7%E5%8D%95"},
        {"full-width bracket of a signature", "【", "%E3%80%90"},
        {"ends at the first zero byte", std::string("ab\0cd", 5), "ab"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(urlEncode(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace vantrell
