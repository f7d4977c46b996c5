#pragma once

#include <string>
#include <string_view>

namespace vantrell {

// The cookie text of the back-office login ("name=value; name=value").

// True when the text holds a back-office session ("DWRSESSIONID").
bool holdsSession(std::string_view cookie);

// The cookie text with every value masked, for the log: "a=***; b=***".
std::string maskCookie(std::string_view cookie);

}  // namespace vantrell
