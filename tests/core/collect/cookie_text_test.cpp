/*
 * Checks three functions, holdsSession, maskCookie and parseCookie, against one table of cookie
 * texts. Each case gives the expected parse result, the expected session answer and the exact
 * masked log line, and one parameterised test checks all three for that case.
 */
#include "core/collect/cookie_text.h"

#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace vantrell {
namespace {

struct CookieCase {
    const char* what;
    std::string text;
    bool wellFormed;     // name=value pairs only
    bool session;        // holds a back-office session
    std::string masked;  // as the log shows it
};

// The session check accepts only name=value pairs with a session value, and the log never
// shows a value, whatever form the text has.
class CookieText : public ::testing::TestWithParam<CookieCase> {};

// A text can be well formed and still hold no session, as the empty text and the empty session
// value show. In the table, every case that holds a session is also well formed.
TEST_P(CookieText, SessionCheckAndMaskedLogLine) {
    const auto& c = GetParam();
    EXPECT_EQ(holdsSession(c.text), c.session);
    EXPECT_EQ(maskCookie(c.text), c.masked);
    EXPECT_EQ(parseCookie(c.text).has_value(), c.wellFormed);
}

// Masking handles each ';'-separated piece on its own and drops empty pieces. A good piece keeps
// its name and shows "=***"; a bad piece becomes "***". For example, "a=1;b;  c=x=y" gives "a=***;
// ***; c=***". The session name must match exactly, including case.
const CookieCase kCases[] = {
    {"pairs with spaces", "DWRSESSIONID=abc; JSESSIONID=def", true, true,
     "DWRSESSIONID=***; JSESSIONID=***"},
    {"pairs without spaces and empty pieces", "a=1;;DWRSESSIONID=x;", true, true,
     "a=***; DWRSESSIONID=***"},
    {"value holding an equals sign", "DWRSESSIONID=x=y", true, true, "DWRSESSIONID=***"},
    {"empty text", "", true, false, ""},
    {"empty session value", "DWRSESSIONID=; a=1", true, false, "DWRSESSIONID=***; a=***"},
    {"session name inside a value", "a=DWRSESSIONID", true, false, "a=***"},
    {"session name in another case", "dwrsessionid=x", true, false, "dwrsessionid=***"},
    {"cookie-jar line", "127.0.0.1\tFALSE\t/\tFALSE\t0\tDWRSESSIONID\tWNkxt3Nlj", false, false,
     "***"},
    {"header form with a colon", "DWRSESSIONID: WNkxt3Nlj", false, false, "***"},
    {"name alone", "DWRSESSIONID", false, false, "***"},
    {"piece without equals sign beside a session", "junk; DWRSESSIONID=x", false, false,
     "***; DWRSESSIONID=***"},
    {"pieces of every kind", "a=1;b;  c=x=y", false, false, "a=***; ***; c=***"},
    {"name that is not a token", "a b=1; DWRSESSIONID=x", false, false, "***; DWRSESSIONID=***"},
    {"empty name", "=x; DWRSESSIONID=y", false, false, "***; DWRSESSIONID=***"},
    {"line break starting a header", "DWRSESSIONID=abc\r\nX-Injected: 1", false, false, "***"},
    {"tab inside a value", "DWRSESSIONID=ab\tc", false, false, "***"},
    {"tab between pairs", "a=1;\tDWRSESSIONID=x", false, false, "a=***; ***"},
};

INSTANTIATE_TEST_SUITE_P(Texts, CookieText, ::testing::ValuesIn(kCases), testing::NameByWhat{});

}  // namespace
}  // namespace vantrell
