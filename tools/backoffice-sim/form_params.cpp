/*
 * Decodes URL-encoded query or form text into an ordered list of name/value pairs and looks values
 * up by name, with the first match winning.
 */
#include "form_params.h"

#include <charconv>

namespace vantrell::sim {
namespace {

// Gives the value of one hex digit, or -1 so the caller can leave a bad escape as literal text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string urlDecode(std::string_view text, bool plusIsSpace) {
    std::string r;
    r.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // i + 2 < size makes sure two characters follow the '%'. A '%' with bad digits, or too
        // near the end, is copied as it stands. Example: "%41" becomes "A", while "%4" stays "%4".
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                r += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        // '+' turns into a space only when plusIsSpace is set; a decoded %2B stays '+' because it
        // was added above.
        r += (c == '+' && plusIsSpace) ? ' ' : c;
    }
    return r;
}

void FormParams::add(std::string_view text) {
    std::size_t start = 0;
    // The <= lets a trailing '&' produce one last empty field, which is skipped like the empty
    // field between "&&".
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view field = text.substr(start, end - start);
        if (!field.empty()) {
            const auto eq = field.find('=');
            if (eq == std::string_view::npos) {
                // A field without '=' is kept as a name with an empty value, so has() still finds
                // it.
                fields_.emplace_back(urlDecode(field), "");
            } else {
                fields_.emplace_back(urlDecode(field.substr(0, eq)),
                                     urlDecode(field.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
}

bool FormParams::has(const std::string& name) const {
    for (const auto& f : fields_) {
        if (f.first == name) return true;
    }
    return false;
}

std::string FormParams::get(const std::string& name, const std::string& fallback) const {
    for (const auto& f : fields_) {
        if (f.first == name) return f.second;
    }
    return fallback;
}

// A value that does not read fully as an int, such as "12x", "" or an out-of-range number, is
// passed over, and the next field of the same name is tried.
int FormParams::getInt(const std::string& name, int fallback) const {
    for (const auto& f : fields_) {
        if (f.first != name) continue;
        int v = 0;
        const auto* b = f.second.data();
        const auto* e = b + f.second.size();
        auto [p, ec] = std::from_chars(b, e, v);
        if (ec == std::errc() && p == e) return v;
    }
    return fallback;
}

}  // namespace vantrell::sim
