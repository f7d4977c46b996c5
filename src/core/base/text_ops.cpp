#include "core/base/text_ops.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/base/marker_find.h"

namespace vantrell {

std::string_view getSubstr(std::string_view s, std::string_view lstr, std::string_view rstr) {
    const auto p = findMarker(s, lstr);
    const std::size_t start =
        p == std::string_view::npos ? (lstr.empty() ? 0 : lstr.size() - 1) : p + lstr.size();
    if (start >= s.size()) return {};
    const std::string_view t = s.substr(start);
    const auto q = findMarker(t, rstr);
    if (q == std::string_view::npos) return {};
    return t.substr(0, q);
}

std::string getInt(std::string_view s) {
    const auto dot = s.find('.');
    return std::string(dot == std::string_view::npos ? s : s.substr(0, dot));
}

std::string getIntPlain(std::string_view s) {
    std::string r = getInt(s);
    std::erase(r, ',');
    return r;
}

std::string formatGeneral(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0) return "0";
    // to_chars rather than printf: printf follows the C locale, which a desktop application
    // switches to the user's number format (a decimal comma in many of them).
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
    std::string r(buf, end);
    // Beyond 15 digits of magnitude (or below 1E-4) the general format writes an exponent as
    // "E" and the bare exponent: 1E15, 1.5E-7.
    const auto e = r.find('e');
    if (e == std::string::npos) return r;
    std::string exponent = r.substr(e + 1);
    const bool negative = exponent.front() == '-';
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return r.substr(0, e) + "E" + (negative ? "-" : "") + exponent;
}

std::string formatFixed(double v, int decimals) {
    char buf[400];  // room for the largest double written out in full
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) throw std::invalid_argument("number too long to format");
    return std::string(buf, end);
}

std::string formatExact(double v) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

std::optional<double> tryNumber(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return std::nullopt;
    const auto e = s.find_last_not_of(" \t\r\n");
    s = s.substr(b, e - b + 1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // Only decimal digits, sign, point and exponent: no "inf", "nan" or hexadecimal forms.
    if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        return std::nullopt;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

double toNumber(std::string_view s) {
    const auto v = tryNumber(s);
    if (!v)
        throw std::invalid_argument("'" + std::string(s) + "' is not a valid floating point value");
    return *v;
}

}  // namespace vantrell
