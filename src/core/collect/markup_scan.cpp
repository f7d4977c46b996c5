/*
 * Cuts back-office table pages into rows and cells by searching for fixed markers, working on
 * string views into the page so nothing is copied until a cell's text is built. advancePast steps
 * a view from one cell marker to the next. The table readers find the body marker, then split the
 * text on "</tr>" up to "</tbody>". tableRows does this in one forward scan, using an SSE2 search
 * when the target has it.
 */
#include "core/collect/markup_scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/base/marker_find.h"
#include "core/base/text_ops.h"

namespace vantrell::markup {

// With the marker at 40 and k at 20, s drops its first 60 characters. The drop is clamped to s's
// size, so a large k leaves s empty instead of out of range.
void advancePast(std::string_view& s, std::string_view marker, std::size_t k) {
    const auto p = findMarker(s, marker);
    const std::size_t at = p == std::string_view::npos ? k - 1 : p + k;
    s.remove_prefix(at < s.size() ? at : s.size());
}

std::vector<std::string_view> splitPieces(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    // Each search starts just past the previous separator. Splitting "a,,b" on "," gives "a", "",
    // "b", and "a," gives only "a".
    for (auto p = findMarker(s, sep); p != std::string_view::npos; p = findMarker(s, sep, from)) {
        pieces.push_back(s.substr(from, p - from));
        from = p + sep.size();
    }
    if (from < s.size()) pieces.push_back(s.substr(from));
    return pieces;
}

TableRows splitRows(std::string_view body) {
    constexpr std::string_view kRowEnd = "</tr>";
    TableRows t;
    // This is set from the body itself, not from the rows, so a body without any "</tr>" still
    // counts as not empty and goes wholly into remainder.
    t.empty = body.empty();
    std::size_t from = 0;
    for (auto p = findMarker(body, kRowEnd); p != std::string_view::npos;
         p = findMarker(body, kRowEnd, from)) {
        t.rows.push_back(body.substr(from, p - from));
        from = p + kRowEnd.size();
    }
    t.remainder = body.substr(from);
    return t;
}

namespace {
constexpr std::string_view kTableBody = "<tbody id=\"ec_table_body\" >";
}

bool hasTableBody(std::string_view page) {
    return findMarker(page, kTableBody) != std::string_view::npos;
}

std::string_view tableBody(std::string_view page) {
    return getSubstr(page, kTableBody, "</tbody>");
}

namespace {

constexpr std::string_view kRowEnd = "</tr>";
constexpr std::string_view kBodyEnd = "</tbody>";

// The first "</tr>" or "</tbody>" at or after `from`.
std::size_t findRowOrBodyEnd(std::string_view s, std::size_t from) {
    const char* base = s.data();
    std::size_t i = from;
#ifdef __SSE2__
    // Sixteen starts at a time on "</" and a fourth character of "r" or "b"; a cell's "</td>"
    // is no candidate.
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i r = _mm_set1_epi8('r');
    const __m128i b = _mm_set1_epi8('b');
    // A block of sixteen starts reads bytes up to i + 18 (the load at i + 3), so it runs only
    // while i + 19 fits. The last starts fall to the byte loop below.
    for (; i + 19 <= s.size(); i += 16) {
        const auto load = [&](std::size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        };
        const __m128i c3 = load(i + 3);
        const __m128i hit = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(load(i), lt), _mm_cmpeq_epi8(load(i + 1), slash)),
            _mm_or_si128(_mm_cmpeq_epi8(c3, r), _mm_cmpeq_epi8(c3, b)));
        // Bit j marks a candidate at i + j. Taking the lowest set bit and then clearing it with
        // mask & (mask - 1) checks candidates in page order, so the first real end tag is the one
        // returned.
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0;
             mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            const std::string_view tail = s.substr(at);
            if (tail.starts_with(kRowEnd) || tail.starts_with(kBodyEnd)) return at;
        }
    }
#endif
    for (; i < s.size(); ++i) {
        const std::string_view tail = s.substr(i);
        if (tail.starts_with(kRowEnd) || tail.starts_with(kBodyEnd)) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<TableRows> tableRows(std::string_view page) {
    const auto open = findMarker(page, kTableBody);
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view rest = page.substr(open + kTableBody.size());
    TableRows t;
    std::size_t from = 0;
    for (auto p = findRowOrBodyEnd(rest, 0); p != std::string_view::npos;
         p = findRowOrBodyEnd(rest, from)) {
        // "</tbody>" ends the walk even if more "</tr>" tags follow it. The text between the last
        // "</tr>" and it becomes the remainder.
        if (rest.substr(p).starts_with(kBodyEnd)) {
            t.remainder = rest.substr(from, p - from);
            // This is true only when "</tbody>" stands right after the opening marker, because p
            // can be 0 only on the first search.
            t.empty = p == 0;
            return t;
        }
        t.rows.push_back(rest.substr(from, p - from));
        from = p + kRowEnd.size();
    }
    return TableRows{};  // no "</tbody>": the body is empty
}

std::string removeAll(std::string_view s, std::string_view what) {
    std::string r;
    r.reserve(s.size());
    std::size_t from = 0;
    for (auto p = findMarker(s, what); p != std::string_view::npos; p = findMarker(s, what, from)) {
        r.append(s.substr(from, p - from));
        from = p + what.size();
    }
    r.append(s.substr(from));
    return r;
}

std::string cellText(std::string_view s) {
    const std::string_view raw = getSubstr(s, ">", "<");
    // One pass: a CR LF pair of the raw text is dropped, then every tab; the same as removing
    // all "\r\n" first and all "\t" after.
    std::string r;
    r.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            ++i;
        } else if (c != '\t') {
            r += c;
        }
    }
    return r;
}

std::string_view titleAt(std::string_view s) { return getSubstr(s, "title=\"", "\""); }

std::string_view trimControl(std::string_view s) {
    // The cast keeps bytes of 128 and above, such as UTF-8 continuation bytes, from reading as
    // negative and being trimmed.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace vantrell::markup
