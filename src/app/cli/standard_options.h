#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

// The two questions every program answers before it starts anything, so that neither needs a
// display, a config file, a lock or a cookie: "--help" prints the usage, "--version" the
// program's name and the version it was built as ("Vantrell 1.0"), both on out.
// Returns the exit status (0) when args hold one of them (the first one counts), nothing
// otherwise.
std::optional<int> answerHelpOrVersion(const std::vector<std::string>& args,
                                       std::string_view program, std::string_view usage,
                                       std::ostream& out);

}  // namespace vantrell
