/*
 * Small text helpers for the processors: removing substrings, moving past markers, cleaning a
 * cell's text and strict whole-number parsing.
 */
#include "monitor/proc_text.h"

#include <charconv>
#include <stdexcept>

#include "collect/text_ops.h"

namespace vantrell {

std::string wholeYuan(double v) { return getIntPlain(formatGeneral(v)); }

std::string withoutAll(std::string_view s, std::string_view what) {
    std::string r;
    r.reserve(s.size());
    for (std::size_t p = 0;;) {
        // An empty what matches nothing, so s is copied unchanged.
        const auto q = what.empty() ? std::string_view::npos : s.find(what, p);
        if (q == std::string_view::npos) {
            r.append(s.substr(p));
            return r;
        }
        r.append(s.substr(p, q - p));
        p = q + what.size();
    }
}

std::string_view advancePast(std::string_view s, std::string_view marker, std::size_t k) {
    const auto p = s.find(marker);
    // With the marker missing, k 0 starts at 0 and k 5 starts at index 4. A start at or past the
    // end gives an empty view.
    const std::size_t from = p == std::string_view::npos ? (k == 0 ? 0 : k - 1) : p + k;
    return from >= s.size() ? std::string_view() : s.substr(from);
}

std::string cellText(std::string_view s) {
    return withoutAll(withoutAll(getSubstr(s, ">", "<"), "\r\n"), "\t");
}

std::optional<std::int64_t> tryInteger(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A bare "+", trailing text such as "12a", a second sign and values outside 64 bits all give
    // nullopt; "-5" and "+7" parse.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::int64_t toInteger(std::string_view s) {
    const auto v = tryInteger(s);
    if (!v) throw std::invalid_argument("'" + std::string(s) + "' is not a valid integer value");
    return *v;
}

}  // namespace vantrell
