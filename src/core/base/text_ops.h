#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrell {

// The text between the first lstr and the first rstr after it. A missing lstr starts the
// search at index length(lstr) - 1; a missing rstr gives the empty text.
std::string_view getSubstr(std::string_view s, std::string_view lstr, std::string_view rstr);
// The part of s before its first "." (s itself without one): 12.9 -> 12, -0.5 -> -0.
std::string getInt(std::string_view s);
// getInt(s) without any ",".
std::string getIntPlain(std::string_view s);

// The general number format: up to 15 significant digits, "." decimal, no separators, no
// trailing zeros (1500 -> "1500", 3895.50 -> "3895.5").
std::string formatGeneral(double v);
// v with exactly `decimals` digits after a "." (printf's "%.Nf" in the C locale), whatever
// locale the process runs under.
std::string formatFixed(double v, int decimals);
// The shortest text that reads back (toNumber) as the very same v: "." decimal, an exponent as
// "e+20" or "e-07", whatever locale the process runs under (3790.5 -> "3790.5"). For a finite v.
std::string formatExact(double v);
// A number text as a double ("." decimal, surrounding blanks allowed, no thousands
// separators). Throws std::invalid_argument for anything else, also for the empty text.
double toNumber(std::string_view s);
// As toNumber, but empty instead of throwing.
std::optional<double> tryNumber(std::string_view s);

}  // namespace vantrell
