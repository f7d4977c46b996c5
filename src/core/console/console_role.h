#pragma once

#include <optional>
#include <string>

namespace vantrell {

// What a console user may do: a viewer sees; an operator also acknowledges, writes notes and
// silences; an admin also manages the users.
enum class ConsoleRole { Viewer, Operator, Admin };

// "viewer", "operator" or "admin"; empty for any other text.
std::optional<ConsoleRole> parseConsoleRole(const std::string& text);
std::string consoleRoleName(ConsoleRole role);

bool mayHandleAlarms(ConsoleRole role);
bool mayManageUsers(ConsoleRole role);

}  // namespace vantrell
