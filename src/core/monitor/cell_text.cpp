/*
 * Converts between numbers and cell text for the processors; toInteger throws
 * std::invalid_argument exactly where tryInteger yields nothing.
 */
#include "core/monitor/cell_text.h"

#include <charconv>
#include <stdexcept>

#include "core/base/text_ops.h"

namespace vantrell {

std::string wholeYuan(double v) { return getIntPlain(formatGeneral(v)); }

std::optional<std::int64_t> tryInteger(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Empty text, a lone "+", trailing characters or a value past the int64 range all fail here.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::int64_t toInteger(std::string_view s) {
    const auto v = tryInteger(s);
    if (!v) throw std::invalid_argument("'" + std::string(s) + "' is not a valid integer value");
    return *v;
}

}  // namespace vantrell
