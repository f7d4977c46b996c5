#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <httplib.h>

namespace vantrell::testing {

// Signs in to the simulated back office with demo/demo as its login page would, and returns
// the session cookies as a browser sends them: "DWRSESSIONID=...; JSESSIONID=..." (sorted).
inline std::string simLogin(httplib::Client& client) {
    auto res = client.Post("/member/logon.jsp", "username=demo&password=demo",
                           "application/x-www-form-urlencoded");
    if (!res) throw std::runtime_error("login failed");
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i < res->get_header_value_count("Set-Cookie"); ++i) {
        const std::string c = res->get_header_value("Set-Cookie", i);
        pairs.push_back(c.substr(0, c.find(';')));
    }
    std::sort(pairs.begin(), pairs.end());
    std::string cookie;
    for (const auto& p : pairs) cookie += (cookie.empty() ? "" : "; ") + p;
    return cookie;
}

}  // namespace vantrell::testing
