/*
 * Maps console roles to and from their names by position in a table kept in the enum's order, and
 * answers the two permission questions.
 */
#include "core/console/console_role.h"

#include <array>
#include <cstddef>

namespace vantrell {
namespace {

// By the enum's order.
constexpr std::array<const char*, 3> kRoleNames = {"viewer", "operator", "admin"};

}  // namespace

std::optional<ConsoleRole> parseConsoleRole(const std::string& text) {
    for (std::size_t i = 0; i < kRoleNames.size(); ++i)
        if (text == kRoleNames[i]) return static_cast<ConsoleRole>(i);
    return std::nullopt;
}

std::string consoleRoleName(ConsoleRole role) {
    // at throws out_of_range for a value outside the three roles rather than reading past the
    // table.
    return kRoleNames.at(static_cast<std::size_t>(role));
}

bool mayHandleAlarms(ConsoleRole role) { return role != ConsoleRole::Viewer; }

bool mayManageUsers(ConsoleRole role) { return role == ConsoleRole::Admin; }

}  // namespace vantrell
