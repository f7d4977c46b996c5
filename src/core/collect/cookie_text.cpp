#include "core/collect/cookie_text.h"

namespace vantrell {

bool holdsSession(std::string_view cookie) {
    return cookie.find("DWRSESSIONID") != std::string_view::npos;
}

std::string maskCookie(std::string_view cookie) {
    std::string out;
    while (!cookie.empty()) {
        const auto semi = cookie.find(';');
        std::string_view pair = cookie.substr(0, semi);
        cookie = semi == std::string_view::npos ? std::string_view{} : cookie.substr(semi + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        if (pair.empty()) continue;
        if (!out.empty()) out += "; ";
        const auto eq = pair.find('=');
        out += std::string(pair.substr(0, eq));
        if (eq != std::string_view::npos) out += "=***";
    }
    return out;
}

}  // namespace vantrell
