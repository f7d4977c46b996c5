/*
 * Splits, checks and masks back-office cookie text. forEachPiece cuts the text at ';' and trims
 * spaces, and parsePair checks one piece; parseCookie needs every piece to pass, holdsSession
 * looks for a non-empty DWRSESSIONID value in a well-formed text, and maskCookie keeps only the
 * names.
 */
#include "core/collect/cookie_text.h"

#include <algorithm>

namespace vantrell {
namespace {

constexpr std::string_view kSessionCookie = "DWRSESSIONID";
constexpr std::string_view kMasked = "***";

// Bytes of 0x80 and above are not controls, so non-ASCII values pass.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A token character of HTTP (RFC 9110): letters, digits and !#$%&'*+-.^_`|~.
bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Only spaces are trimmed; a tab is a control and already rejects the text in parseCookie.
std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Calls f with each non-empty piece between ';', spaces around it removed.
template <class F>
void forEachPiece(std::string_view cookie, F f) {
    while (!cookie.empty()) {
        const auto semi = cookie.find(';');
        const std::string_view piece = trimSpaces(cookie.substr(0, semi));
        // The last piece leaves nothing, ending the loop; "a=1;;b=2" yields "a=1", an empty piece
        // that is skipped, then "b=2".
        cookie = semi == std::string_view::npos ? std::string_view{} : cookie.substr(semi + 1);
        if (!piece.empty()) f(piece);
    }
}

std::optional<CookiePair> parsePair(std::string_view piece) {
    const auto eq = piece.find('=');
    // An empty name ("=x") is rejected, an empty value ("a=") is not.
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    // Splits at the first '=', so "a=b=c" gives name "a", value "b=c"; both views point into the
    // caller's text.
    const CookiePair pair{piece.substr(0, eq), piece.substr(eq + 1)};
    if (!std::all_of(pair.name.begin(), pair.name.end(), isTokenChar)) return std::nullopt;
    if (std::any_of(pair.value.begin(), pair.value.end(), isControl)) return std::nullopt;
    return pair;
}

}  // namespace

std::optional<std::vector<CookiePair>> parseCookie(std::string_view cookie) {
    if (std::any_of(cookie.begin(), cookie.end(), isControl)) return std::nullopt;
    std::vector<CookiePair> pairs;
    bool wellFormed = true;
    forEachPiece(cookie, [&](std::string_view piece) {
        const auto pair = parsePair(piece);
        if (pair) pairs.push_back(*pair);
        // One bad piece makes the whole text malformed, though the remaining pieces are still
        // read.
        wellFormed = wellFormed && pair;
    });
    if (!wellFormed) return std::nullopt;
    return pairs;
}

bool holdsSession(std::string_view cookie) {
    const auto pairs = parseCookie(cookie);
    // A malformed text gives false even when it holds a DWRSESSIONID pair.
    return pairs && std::any_of(pairs->begin(), pairs->end(), [](const CookiePair& p) {
               return p.name == kSessionCookie && !p.value.empty();
           });
}

std::string maskCookie(std::string_view cookie) {
    std::string out;
    forEachPiece(cookie, [&](std::string_view piece) {
        if (!out.empty()) out += "; ";
        const auto pair = parsePair(piece);
        // Malformed pieces are kept in place: "a=1; junk; b=2" becomes "a=***; ***; b=***".
        out += pair ? std::string(pair->name) + "=" + std::string(kMasked) : std::string(kMasked);
    });
    return out;
}

}  // namespace vantrell
