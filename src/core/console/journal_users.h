#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/console/console_user.h"

namespace vantrell {

class JournalStore;

// The console's users in the journal's users table, shared by every monitor of a desk. Safe
// from any thread (one connection, one statement at a time). Every method throws JournalError
// when the database fails.
class JournalUsers : public ConsoleUserDirectory {
  public:
    explicit JournalUsers(std::unique_ptr<JournalStore> store);
    ~JournalUsers() override;

    std::optional<ConsoleUser> findUser(const std::string& name) override;
    // Every user, by name.
    std::vector<ConsoleUser> users();
    // Adds a user at the local time `at`. Throws std::invalid_argument for a name or password
    // checkUserName/checkPassword refuse, or a name already taken.
    void addUser(const std::string& name, ConsoleRole role, const std::string& password,
                 const std::string& at);
    // False when there is no such user.
    bool removeUser(const std::string& name);
    bool setPassword(const std::string& name, const std::string& password, const std::string& at);

  private:
    std::mutex mutex_;
    std::unique_ptr<JournalStore> store_;
};

// Throws std::invalid_argument, saying why, for an empty name, one over 64 bytes or one with a
// control character, space or quote.
void checkUserName(const std::string& name);
// Throws std::invalid_argument for a password shorter than 8 characters.
void checkPassword(const std::string& password);

}  // namespace vantrell
