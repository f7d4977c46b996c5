#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

// The cookie text of the back-office login: "name=value; name=value". It goes as it is into
// the Cookie header of every request, and its values are secrets.

struct CookiePair {
    std::string_view name, value;
};

// The pairs of a well-formed cookie text, or nullopt. Well formed: pieces separated by ';',
// each (spaces around it aside, empty pieces skipped) a name that is a token, '=' and a value;
// no control character anywhere (TAB, CR and LF included).
std::optional<std::vector<CookiePair>> parseCookie(std::string_view cookie);

// True when the text is well formed and holds a back-office session: a "DWRSESSIONID" pair
// with a value.
bool holdsSession(std::string_view cookie);

// The cookie text for the log, without a single value: "a=***; b=***". A piece that is not a
// plain name=value pair shows as "***".
std::string maskCookie(std::string_view cookie);

}  // namespace vantrell
