/*
 * Tests HttpOnlyCookies, a jar of cookies keyed by domain, path and name. Its mergeInto adds the
 * cookies one host may receive to the cookie text that scripts can read. signedIn builds a fresh
 * jar for every use. The first test checks which domains match and in what order the cookies come
 * out. The second test changes a copy of the jar with add or remove, then merges it for
 * bo.example.com.
 */
#include "core/collect/http_only_cookies.h"

#include <gtest/gtest.h>

namespace vantrell {
namespace {

// The login browser after signing in to bo.example.com: the session cookie that scripts cannot
// read, one of a parent domain, and one of an unrelated site.
HttpOnlyCookies signedIn() {
    // The three cookies are one for the host itself, one for the dotted parent domain and one for
    // an unrelated site, so each case below gets a different subset.
    HttpOnlyCookies jar;
    jar.add("bo.example.com", "/", "JSESSIONID", "S1");
    jar.add(".example.com", "/", "SSO", "T1");
    jar.add("ads.other.net", "/", "TRACK", "X");
    return jar;
}

TEST(HttpOnlyCookies, TheHostGetsItsOwnAndItsParentDomainsCookies) {
    struct Case {
        const char* name;
        std::string script;
        std::string host;
        std::string expected;
    };
    // The expected texts put the script's cookies first, then the .example.com cookie, then the
    // host's own, joined by a semicolon and a space. The case "badexample.com" shows that a domain
    // matches only at a dot boundary, not on any plain suffix.
    const Case cases[] = {
        {"script cookies first", "DWRSESSIONID=d", "bo.example.com",
         "DWRSESSIONID=d; SSO=T1; JSESSIONID=S1"},
        {"no script cookies: no leading separator", "", "bo.example.com", "SSO=T1; JSESSIONID=S1"},
        {"a subdomain gets the parent's only", "", "x.bo2.example.com", "SSO=T1"},
        {"the parent itself", "", "example.com", "SSO=T1"},
        {"a host merely ending alike gets none", "a=1", "badexample.com", "a=1"},
        {"the cookie's host is no subdomain of its subdomain", "", "example.com.evil.net", ""},
        {"an unrelated site", "", "ads.other.net", "TRACK=X"},
        {"no page shown: nothing added", "a=1", "", "a=1"},
    };
    // The same const jar serves every case, because mergeInto is called on a const object and must
    // leave the jar as it was.
    const HttpOnlyCookies jar = signedIn();
    for (const auto& c : cases) EXPECT_EQ(jar.mergeInto(c.script, c.host), c.expected) << c.name;
}

TEST(HttpOnlyCookies, ChangesAndRemovalsFollowTheBrowser) {
    struct Case {
        const char* name;
        void (*change)(HttpOnlyCookies&);
        std::string expected;
    };
    const Case cases[] = {
        {"a new session replaces the old",
         [](HttpOnlyCookies& j) { j.add("bo.example.com", "/", "JSESSIONID", "S2"); },
         "SSO=T1; JSESSIONID=S2"},
        {"signed out", [](HttpOnlyCookies& j) { j.remove("bo.example.com", "/", "JSESSIONID"); },
         "SSO=T1"},
        {"another path is another cookie",
         [](HttpOnlyCookies& j) { j.add("bo.example.com", "/member", "JSESSIONID", "M"); },
         "SSO=T1; JSESSIONID=M; JSESSIONID=S1"},
        {"removing an unknown cookie changes nothing",
         [](HttpOnlyCookies& j) { j.remove("bo.example.com", "/member", "JSESSIONID"); },
         "SSO=T1; JSESSIONID=S1"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh jar so one change cannot leak into the next. In the /member case
        // both JSESSIONID values are sent, which shows the path is part of a cookie's key, and the
        // /member cookie comes out before the / one.
        HttpOnlyCookies jar = signedIn();
        c.change(jar);
        EXPECT_EQ(jar.mergeInto("", "bo.example.com"), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vantrell
