#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell::markup {

// Positional reading of the back office's table pages: fixed markers, no HTML parser. Every
// operation works on views into the answer, so an advance copies nothing.

// Moves s to the index find(marker) + k; a missing marker counts as found at -1, so s then
// starts at index k - 1. Past the end s becomes empty.
void advancePast(std::string_view& s, std::string_view marker, std::size_t k);

// The text cut at every separator, in order. Empty pieces between separators count; the
// remainder after the last separator is a piece only when it is not empty. A text without the
// separator is one piece; the empty text gives none.
std::vector<std::string_view> splitPieces(std::string_view s, std::string_view sep);

// The rows of a table body and what follows its last "</tr>". Every piece that a "</tr>" ends
// is a row, also the last one when the body ends directly with "</tr>".
struct TableRows {
    std::vector<std::string_view> rows;
    std::string_view remainder;
    bool empty = true;  // the body was the empty text (no piece at all)
};
TableRows splitRows(std::string_view body);

// The table component's body: the text after the first "<tbody id="ec_table_body" >" up to the
// first "</tbody>" after it. hasTableBody tells whether the opening marker is there.
bool hasTableBody(std::string_view page);
std::string_view tableBody(std::string_view page);
// splitRows(tableBody(page)) in one pass over the page; nullopt without the opening marker.
std::optional<TableRows> tableRows(std::string_view page);

// The cell text at s: the text between the first ">" and the next "<", every "\r\n" and "\t"
// removed.
std::string cellText(std::string_view s);
// The value of the first title attribute at or after s.
std::string_view titleAt(std::string_view s);
// s without every occurrence of what.
std::string removeAll(std::string_view s, std::string_view what);
// s without leading and trailing characters whose code is 32 or less.
std::string_view trimControl(std::string_view s);

}  // namespace vantrell::markup
