/*
 * Turns the argument lists into option structures for the three command-line modes and builds
 * their usage texts. programMode picks a mode by looking for a marker option anywhere in the list.
 * Each parse function then passes the whole list to the shared parse loop, with a table of the
 * options that mode accepts, so anything outside that table, including another mode's marker, ends
 * in CommandLineError. Value options write straight into the result through lambdas that capture
 * it by reference, so a repeated option keeps its last value.
 */
#include "app/cli/cmd_options.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>

#include "core/base/text_ops.h"
#include "core/journal/journal_sql.h"

namespace vantrell {
namespace {

constexpr const char* kHeadlessOptions =
    "--cookie-file PATH [--config FILE] [--snapshot PATH] [--journal PATH|URL] "
    "[--run-for SECONDS]";
constexpr const char* kUserAdminOptions =
    "--user add NAME --role viewer|operator|admin | --user list | --user remove NAME | "
    "--user passwd NAME [--config FILE] [--journal PATH|URL]";
constexpr const char* kJournalExportOptions =
    "--journal-export FILE [--actions FILE] [--since yyyy-mm-dd] [--config FILE] "
    "[--journal PATH|URL]";

// Only an exact match counts, so a form such as "--headless=1" is not found.
bool has(const std::vector<std::string>& args, const std::string& option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

// Options that each take one value, by name; a flag takes none (a null handler). Anything else
// is an unknown option.
using Handlers = std::map<std::string, std::function<void(const std::string&)>>;

// Walks args in order: an option with a null handler is a flag and uses only itself, while any
// other option takes the next argument as its value, whatever that argument looks like. E.g.
// {"--config", "--journal", "x"} sets config to "--journal", then "x" is an unknown option.
void parse(const std::vector<std::string>& args, const Handlers& handlers) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto handler = handlers.find(a);
        if (handler == handlers.end()) throw CommandLineError("unknown option " + a);
        if (!handler->second) continue;
        if (i + 1 >= args.size()) throw CommandLineError(a + " needs a value");
        handler->second(args[++i]);
    }
}

}  // namespace

ProgramMode programMode(const std::vector<std::string>& args) {
    if (has(args, "--headless")) return ProgramMode::Headless;
    if (has(args, "--journal-export")) return ProgramMode::JournalExport;
    return ProgramMode::Window;
}

HeadlessCommandLine parseHeadlessCommandLine(const std::vector<std::string>& args) {
    HeadlessCommandLine c;
    HeadlessOptions& o = c.options;
    // --headless is listed as a flag because the list is passed whole, marker included;
    // --journal-export is not listed, so it fails here.
    parse(args, {
                    {"--headless", nullptr},
                    {"--cookie-file", [&](const std::string& v) { c.cookieFile = v; }},
                    {"--config", [&](const std::string& v) { o.config = v; }},
                    {"--snapshot", [&](const std::string& v) { o.snapshot = v; }},
                    {"--run-for", [&](const std::string& v) { o.runFor = toNumber(v); }},
                    {"--journal", [&](const std::string& v) { o.journal = v; }},
                });
    // Checked after parsing, so an empty value given as --cookie-file "" also counts as missing.
    if (c.cookieFile.empty()) throw CommandLineError("--cookie-file is required");
    return c;
}

JournalExportOptions parseJournalExportCommandLine(const std::vector<std::string>& args) {
    JournalExportOptions o;
    parse(args, {
                    {"--journal-export", [&](const std::string& v) { o.out = v; }},
                    {"--actions", [&](const std::string& v) { o.actions = v; }},
                    {"--since", [&](const std::string& v) { o.since = v; }},
                    {"--config", [&](const std::string& v) { o.config = v; }},
                    {"--journal", [&](const std::string& v) { o.journal = v; }},
                });
    // nextDay's result is dropped; the call is made only to check the date's form.
    if (!o.since.empty()) journal_sql::nextDay(o.since);  // checks the form
    return o;
}

UserAdminOptions parseUserAdminCommandLine(const std::vector<std::string>& args) {
    UserAdminOptions o;
    std::vector<std::string> rest;
    // A first pass takes out --user, its verb and, unless the verb is list, a following name that
    // does not start with "--"; all other arguments go to parse. E.g. {"--user", "remove", "bob",
    // "--config", "c"} gives verb remove, name bob and rest {"--config", "c"}.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--user") {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size())
            throw CommandLineError("--user needs add, list, remove or passwd");
        o.verb = args[++i];
        // A next argument starting with "--" is left for parse, so "--user add --role admin"
        // leaves the name empty instead of taking "--role".
        if (o.verb != "list" && i + 1 < args.size() && !args[i + 1].starts_with("--"))
            o.name = args[++i];
    }
    // --role is accepted with any verb here; --headless is tolerated because the argument list
    // arrives whole.
    parse(rest, {
                    {"--headless", nullptr},
                    {"--role", [&](const std::string& v) { o.role = v; }},
                    {"--config", [&](const std::string& v) { o.config = v; }},
                    {"--journal", [&](const std::string& v) { o.journal = v; }},
                });
    return o;
}

std::string headlessUsage() {
    return std::string("usage: vantrell-headless ") + kHeadlessOptions +
           "\n       vantrell-headless " + kUserAdminOptions + "\n";
}

std::string journalExportUsage() {
    return std::string("usage: Vantrell ") + kJournalExportOptions + "\n";
}

std::string windowUsage() {
    return std::string(
               "usage: Vantrell                 the monitor's window\n"
               "       Vantrell --headless ") +
           kHeadlessOptions + "\n       Vantrell " + kJournalExportOptions +
           "\n       Vantrell --help | --version\n";
}

}  // namespace vantrell
