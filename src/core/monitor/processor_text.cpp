/*
 * Turns JSON members and commodity texts into the texts and numbers the processors show.
 * memberText and memberInteger read one member leniently, giving empty text or 0 where nothing is
 * usable. The other functions edit or search plain text.
 */
#include "core/monitor/processor_text.h"

#include <cmath>
#include <stdexcept>

#include "core/base/text_ops.h"

namespace vantrell {
namespace {

void eraseAll(std::string& s, std::string_view what) {
    // The search resumes at the erase point, because the text after it has shifted there.
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p))
        s.erase(p, what.size());
}

long long truncated(double v) {
    // NaN, infinities and magnitudes from 9.2e18 up give 0, which keeps the cast inside the long
    // long range. Other values are cut toward zero, so -2.7 gives -2.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
    return static_cast<long long>(v);
}

}  // namespace

std::string memberText(const nlohmann::json& obj, std::string_view key) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_float()) return formatGeneral(it->get<double>());
    // Whole numbers as their dump writes them, without a serializer for each: a large member
    // unit's positions hold thousands of them a second.
    if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    // Booleans, arrays and objects come out as JSON text, e.g. true as "true".
    return it->dump();
}

long long memberInteger(const nlohmann::json& obj, std::string_view key) {
    if (!obj.is_object()) return 0;
    const auto it = obj.find(key);
    if (it == obj.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_unsigned()) return static_cast<long long>(it->get<unsigned long long>());
    if (it->is_number_float()) return truncated(it->get<double>());
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (!it->is_string()) return 0;
    const auto& s = it->get_ref<const std::string&>();
    // A string is tried as an integer first. If that fails, it is read as a number and cut toward
    // zero like a float member.
    if (const auto i = tryInteger(s)) return *i;
    const auto v = tryNumber(s);
    return v ? truncated(*v) : 0;
}

std::string contractSize(std::string_view commodity) {
    std::string s(commodity);
    // "现货白银15kg" becomes "15".
    eraseAll(s, "现货白银");
    eraseAll(s, "kg");
    return s;
}

std::string fillTemplate(std::string_view fmt, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
            // A "%s" with no value left vanishes, surplus values are ignored, and any other "%" is
            // copied: "%s手%s" with {"3"} gives "3手".
            if (next != values.end()) out += *next++;
            ++i;
        } else {
            out += fmt[i];
        }
    }
    return out;
}

bool containsPlace(std::string_view location, std::string_view place) {
    // An empty place matches nothing.
    return !place.empty() && location.find(place) != std::string_view::npos;
}

}  // namespace vantrell
