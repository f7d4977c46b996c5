/*
 * Keeps the console's users in the journal's users table behind one mutex, so a single store
 * connection serves every thread. Lookups turn each (name, role, password_hash) row into a
 * ConsoleUser. addUser and setPassword validate their input and hash the password before taking
 * the lock. addUser checks for a duplicate and inserts inside one store transaction. removeUser
 * and setPassword report through the changed-row count whether the name existed.
 */
#include "core/console/journal_users.h"

#include <stdexcept>

#include "core/console/password_hash.h"
#include "core/journal/journal_store.h"

namespace vantrell {
namespace {

// Counted in bytes: checkUserName compares against name.size().
constexpr std::size_t kLongestName = 64;
// Counted in UTF-8 characters by characters(), not in bytes.
constexpr std::size_t kShortestPassword = 8;

ConsoleUser userOf(const std::vector<std::string>& row) {
    // A role text that parseConsoleRole does not know falls back to Viewer instead of failing the
    // lookup; row.at throws on a row with fewer than three columns.
    return ConsoleUser{row.at(0), parseConsoleRole(row.at(1)).value_or(ConsoleRole::Viewer),
                       row.at(2)};
}

// Characters of a UTF-8 text: its bytes that do not continue a character.
std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void checkUserName(const std::string& name) {
    if (name.empty()) throw std::invalid_argument("用户名不能为空");
    if (name.size() > kLongestName) throw std::invalid_argument("用户名太长(最多64字节)");
    // Refuses every byte up to and including space, DEL, and both quote marks; bytes of 0x80 and
    // above pass, so UTF-8 names are accepted.
    for (const char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == 0x7f)
            throw std::invalid_argument("用户名不能含空格、引号或控制字符");
}

void checkPassword(const std::string& password) {
    if (characters(password) < kShortestPassword) throw std::invalid_argument("密码至少8个字符");
}

JournalUsers::JournalUsers(std::unique_ptr<JournalStore> store) : store_(std::move(store)) {}

JournalUsers::~JournalUsers() = default;

std::optional<ConsoleUser> JournalUsers::findUser(const std::string& name) {
    std::lock_guard lock(mutex_);
    const auto rows =
        store_->select("SELECT name, role, password_hash FROM users WHERE name = ?1", {name});
    if (rows.empty()) return std::nullopt;
    return userOf(rows.front());
}

std::vector<ConsoleUser> JournalUsers::users() {
    std::lock_guard lock(mutex_);
    std::vector<ConsoleUser> out;
    for (const auto& row :
         store_->select("SELECT name, role, password_hash FROM users ORDER BY name", {}))
        out.push_back(userOf(row));
    return out;
}

void JournalUsers::addUser(const std::string& name, ConsoleRole role, const std::string& password,
                           const std::string& at) {
    checkUserName(name);
    checkPassword(password);
    // The Argon2id hash, at two passes over 19 MiB, is made before the lock, so other threads'
    // lookups do not wait on it.
    const std::string hash = hashPassword(password);
    std::lock_guard lock(mutex_);
    // The duplicate check and the insert share one transaction: a taken name throws inside it and
    // nothing is inserted.
    store_->transaction([&] {
        if (!store_->select("SELECT name FROM users WHERE name = ?1", {name}).empty())
            throw std::invalid_argument("用户已存在: " + name);
        store_->execute(
            "INSERT INTO users (name, role, password_hash, created_at, changed_at) "
            "VALUES (?1, ?2, ?3, ?4, ?4)",
            {name, consoleRoleName(role), hash, at});
    });
}

bool JournalUsers::removeUser(const std::string& name) {
    std::lock_guard lock(mutex_);
    // True only when a row was deleted; this method touches only the table, not any SessionTable.
    return store_->execute("DELETE FROM users WHERE name = ?1", {name}) > 0;
}

bool JournalUsers::setPassword(const std::string& name, const std::string& password,
                               const std::string& at) {
    checkPassword(password);
    const std::string hash = hashPassword(password);
    std::lock_guard lock(mutex_);
    return store_->execute("UPDATE users SET password_hash = ?2, changed_at = ?3 WHERE name = ?1",
                           {name, hash, at}) > 0;
}

}  // namespace vantrell
