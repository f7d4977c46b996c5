#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace vantrell {

// What `--user` asks: add NAME --role R, list, remove NAME, passwd NAME; and which journal.
struct UserAdminOptions {
    std::string verb;  // "add", "list", "remove" or "passwd"
    std::string name;
    std::string role;  // for add
    std::optional<std::filesystem::path> config;
    std::string journal;  // a file or URL; empty: the one [journal] "url" names
};

// Manages the console's users in the journal. add and passwd read the password from the first
// line of in. Tells what it did on out, and a refusal or failure on err. Returns the exit
// status: 0, 1 after a failure, or 64 for options it cannot take.
int runUserAdmin(const UserAdminOptions& options, const std::filesystem::path& exeDir,
                 std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vantrell
