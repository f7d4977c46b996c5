#pragma once

#include <optional>
#include <string>

#include "core/console/console_role.h"

namespace vantrell {

// A person who may sign in to the console.
struct ConsoleUser {
    std::string name;
    ConsoleRole role = ConsoleRole::Viewer;
    std::string passwordHash;  // hashPassword's text
};

// Where the console finds its users (the journal's users table, shared by a desk).
class ConsoleUserDirectory {
  public:
    virtual ~ConsoleUserDirectory() = default;
    // The user of that name; empty when there is none. Throws when the store fails.
    virtual std::optional<ConsoleUser> findUser(const std::string& name) = 0;
};

}  // namespace vantrell
