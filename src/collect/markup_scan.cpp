/*
 * Scans HTML-like answer text by slicing string_views: it skips past markers, splits on separators
 * and row ends, finds the table body, and pulls out cell text and titles. Most functions return
 * views into the caller's text, so that text must outlive their results; removeAll and cellText
 * return copies.
 */
#include "collect/markup_scan.h"

#include "collect/text_ops.h"

namespace vantrell {

// Drops everything up to k characters past the marker's start, or k - 1 characters when the marker
// is absent. E.g. s "ab<td>x", marker "<td>", k 4: p is 2, at is 6, leaving "x". A position past
// the end empties s, as does k 0 with no marker, which wraps around.
void advancePast(std::string_view& s, std::string_view marker, std::size_t k) {
    const auto p = s.find(marker);
    const std::size_t at = p == std::string_view::npos ? k - 1 : p + k;
    s.remove_prefix(at < s.size() ? at : s.size());
}

// Empty pieces between adjacent separators are kept, but a trailing empty piece is not: "a,,b,"
// gives "a", "", "b".
std::vector<std::string_view> splitPieces(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (auto p = s.find(sep); p != std::string_view::npos; p = s.find(sep, from)) {
        pieces.push_back(s.substr(from, p - from));
        from = p + sep.size();
    }
    if (from < s.size()) pieces.push_back(s.substr(from));
    return pieces;
}

TableRows splitRows(std::string_view body) {
    constexpr std::string_view kRowEnd = "</tr>";
    TableRows t;
    t.empty = body.empty();
    std::size_t from = 0;
    // Each piece before a "</tr>" is a row; the text after the last one, or the whole body when
    // there is none, goes to remainder.
    for (auto p = body.find(kRowEnd); p != std::string_view::npos; p = body.find(kRowEnd, from)) {
        t.rows.push_back(body.substr(from, p - from));
        from = p + kRowEnd.size();
    }
    t.remainder = body.substr(from);
    return t;
}

namespace {
// Matched byte for byte, including the space before ">".
constexpr std::string_view kTableBody = "<tbody id=\"ec_table_body\" >";
}

bool hasTableBody(std::string_view page) { return page.find(kTableBody) != std::string_view::npos; }

std::string_view tableBody(std::string_view page) {
    return getSubstr(page, kTableBody, "</tbody>");
}

std::string removeAll(std::string_view s, std::string_view what) {
    std::string r;
    r.reserve(s.size());
    std::size_t from = 0;
    for (auto p = s.find(what); p != std::string_view::npos; p = s.find(what, from)) {
        r.append(s.substr(from, p - from));
        from = p + what.size();
    }
    r.append(s.substr(from));
    return r;
}

std::string cellText(std::string_view s) {
    const std::string_view raw = getSubstr(s, ">", "<");
    // Text with no CR or tab is copied as is. Otherwise CRLF pairs are removed first and then
    // tabs, so a lone CR stays.
    if (raw.find_first_of("\r\t") == std::string_view::npos) return std::string(raw);
    return removeAll(removeAll(raw, "\r\n"), "\t");
}

std::string_view titleAt(std::string_view s) { return getSubstr(s, "title=\"", "\""); }

std::string_view trimControl(std::string_view s) {
    // Every byte up to 32 counts as blank, that is, space and control characters; UTF-8 lead and
    // continuation bytes are above 32 and stay.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace vantrell
