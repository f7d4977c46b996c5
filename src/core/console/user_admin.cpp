/*
 * Checks the --user verb and its arguments, then opens the command journal and lists, adds,
 * re-passwords or removes a console user through JournalUsers. Any option error returns 64 before
 * the journal is opened. Any exception from opening the journal or from a verb is written to err
 * and returns 1. add and passwd read the password as one line from in and stamp the change with
 * the clock's formatted time.
 */
#include "core/console/user_admin.h"

#include <istream>
#include <ostream>
#include <stdexcept>

#include "core/base/clock.h"
#include "core/console/journal_users.h"
#include "core/journal/command_journal.h"
#include "core/journal/journal_store.h"

namespace vantrell {
namespace {

// Exit status for options that cannot be taken; it is returned before the journal is touched.
constexpr int kBadOptions = 64;

// The first line of in, without its line end; throws when there is none.
std::string readPassword(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) throw std::invalid_argument("没有读到密码(从标准输入读一行)");
    // getline drops only the '\n', so a password piped from a file with CRLF line ends, such as
    // "pw\r\n", would otherwise be stored as "pw\r".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string nowText() { return formatDateTime(Clock::instance().now()); }

}  // namespace

int runUserAdmin(const UserAdminOptions& o, const std::filesystem::path& exeDir, std::istream& in,
                 std::ostream& out, std::ostream& err) {
    // add, remove and passwd act on one user and need a name; list takes none.
    const bool named = o.verb == "add" || o.verb == "remove" || o.verb == "passwd";
    if (!named && o.verb != "list") {
        err << "--user takes add, list, remove or passwd\n";
        return kBadOptions;
    }
    if (named && o.name.empty()) {
        err << "--user " << o.verb << " needs a user name\n";
        return kBadOptions;
    }
    // The role is parsed for every verb but required only by add, so an unparsable --role given
    // with another verb is ignored.
    const auto role = parseConsoleRole(o.role);
    if (o.verb == "add" && !role) {
        err << "--user add needs --role viewer, operator or admin\n";
        return kBadOptions;
    }
    try {
        JournalUsers users(openCommandJournal(o.config, o.journal, exeDir, JournalAccess::Reader));
        if (o.verb == "list") {
            for (const ConsoleUser& u : users.users())
                out << u.name << "\t" << consoleRoleName(u.role) << "\n";
        } else if (o.verb == "add") {
            users.addUser(o.name, *role, readPassword(in), nowText());
            out << "已添加用户 " << o.name << " (" << consoleRoleName(*role) << ")\n";
        } else if (o.verb == "passwd") {
            // setPassword and removeUser report an unknown user by returning false; throwing sends
            // that case down the same err path and exit status 1 as a journal failure.
            if (!users.setPassword(o.name, readPassword(in), nowText()))
                throw std::invalid_argument("没有此用户: " + o.name);
            out << "已修改用户 " << o.name << " 的密码\n";
        } else {
            if (!users.removeUser(o.name)) throw std::invalid_argument("没有此用户: " + o.name);
            out << "已删除用户 " << o.name << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace vantrell
