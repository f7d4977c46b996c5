/*
 * Turns a PostgreSQL journal address into the list of libpq keywords and values that a PgStore
 * connects with, using libpq's own PQconninfoParse, and refuses addresses it will not take.
 * parsePgTarget first rejects a URI whose user info holds a password. It then parses the address,
 * rejects any password keyword, keeps every non-empty value in libpq's order, and appends defaults
 * for host and port. The keyword list, read once from libpq, is used both by isPgAddress, to tell
 * a keyword=value string from a file name, and by the message cleaning, which keeps quoted
 * keywords in libpq's reasons and hides other quoted text.
 */
#include "core/journal/pg_target.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <libpq-fe.h>

namespace vantrell {
namespace {

constexpr const char* kNoPassword =
    "报警记录地址不能包含密码,请使用 .pgpass 或 PGPASSWORD 环境变量";
constexpr const char* kNoDatabase = "报警记录地址缺少数据库名: postgresql://user@host:port/dbname";

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

bool isUri(std::string_view text) {
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

// libpq's connection keywords ("host", "sslmode", …).
const std::vector<std::string>& keywords() {
    // Parsing an empty string yields libpq's whole option table with every keyword and no values.
    // The list is built once, on first use, and a function-local static is initialized only once
    // even across threads.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> k;
        char* err = nullptr;
        const Options options(PQconninfoParse("", &err), &PQconninfoFree);
        PQfreemem(err);
        // The table ends at an entry whose keyword is null. The check on o also covers a null
        // result from the parse.
        for (auto* o = options.get(); o && o->keyword; ++o) k.emplace_back(o->keyword);
        return k;
    }();
    return all;
}

bool isKeyword(std::string_view word) {
    const auto& k = keywords();
    return std::find(k.begin(), k.end(), word) != k.end();
}

// A user-info part with a ':' holds a password. libpq ends the user info at the first '/', so
// it would read a password holding one as host and port; the last '@' before the query is
// taken here instead, whatever the password holds.
bool uriHasPassword(std::string_view uri) {
    uri.remove_prefix(uri.find("://") + 3);
    uri = uri.substr(0, uri.find('?'));
    const auto at = uri.rfind('@');
    return at != std::string_view::npos && uri.substr(0, at).find(':') != std::string_view::npos;
}

// libpq's reason with each quoted piece of the address left out (it may hold a secret); a
// quoted keyword stays, as it names the problem.
std::string withoutQuotedText(const std::string& reason) {
    // Example: a reason of missing "=" after "abc" becomes missing "=" after "…", because "=" is
    // kept and abc is no keyword. An unpaired quote ends the scan, and the rest is copied as it
    // is.
    std::string out;
    std::size_t i = 0;
    while (i < reason.size()) {
        const auto open = reason.find('"', i);
        const auto close = open == std::string::npos ? open : reason.find('"', open + 1);
        if (close == std::string::npos) {
            out += reason.substr(i);
            break;
        }
        const std::string quoted = reason.substr(open + 1, close - open - 1);
        out += reason.substr(i, open - i) + "\"" +
               (quoted == "=" || isKeyword(quoted) ? quoted : "…") + "\"";
        i = close + 1;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Accepts one or more runs of digits separated by commas, one for each host. Example: "5432,5433"
// passes, "5432," fails on its empty last piece, and "54a" fails on the letter.
bool isPortList(const std::string& port) {
    std::size_t start = 0;
    while (true) {
        const auto comma = port.find(',', start);
        const std::string one = port.substr(start, comma - start);
        if (one.empty() || one.find_first_not_of("0123456789") != std::string::npos) return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

std::string PgTarget::value(std::string_view keyword) const {
    // Returns the first entry with the keyword. parsePgTarget appends its defaults only when the
    // keyword is missing, so the address's own value is the one found.
    for (const auto& [k, v] : params)
        if (k == keyword) return v;
    return {};
}

std::string PgTarget::describe() const {
    const std::string user = value("user");
    // hostaddr stands in when the address gives only that. Example: user "mon", host "db1", port
    // "5432" and dbname "journal" give "mon@db1:5432/journal"; with no user it is
    // "db1:5432/journal".
    const std::string host = value("host").empty() ? value("hostaddr") : value("host");
    return (user.empty() ? "" : user + "@") + host + ":" + value("port") + "/" + value("dbname");
}

bool isPgAddress(const std::string& text) {
    if (isUri(text)) return true;
    // The first word, up to a blank or '=', must be a libpq keyword followed by '=' after optional
    // blanks. Example: "  host = db" passes, "journal.db" fails because no '=' follows, and
    // "foo=1" fails because foo is no keyword.
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    const auto end = text.find_first_of(" \t=", start);
    const auto equals = text.find_first_not_of(" \t", end);
    return equals != std::string::npos && text[equals] == '=' &&
           isKeyword(std::string_view(text).substr(start, end - start));
}

PgTarget parsePgTarget(const std::string& address) {
    // Checked before libpq parses, since libpq could read a password that holds '/' as host and
    // port and never report it.
    if (isUri(address) && uriHasPassword(address)) throw std::invalid_argument(kNoPassword);
    char* err = nullptr;
    const Options options(PQconninfoParse(address.c_str(), &err), &PQconninfoFree);
    if (!options) {
        // Only libpq's reason reaches the message, with its quoted text hidden; the address itself
        // never does.
        const std::string reason = err ? err : "out of memory";
        PQfreemem(err);
        throw std::invalid_argument("报警记录地址无法读取: " + withoutQuotedText(reason));
    }
    PgTarget target;
    // Keywords the address did not set have a null value and are skipped. A password keyword set
    // at all, even to an empty value, is refused before empty values are dropped.
    for (auto* o = options.get(); o->keyword; ++o) {
        if (!o->val) continue;
        if (std::string_view(o->keyword) == "password") throw std::invalid_argument(kNoPassword);
        if (!*o->val) continue;
        target.params.emplace_back(o->keyword, o->val);
    }
    if (target.value("dbname").empty()) throw std::invalid_argument(kNoDatabase);
    // Defaults are appended only when missing, so they never shadow a value the address gave.
    if (target.value("host").empty() && target.value("hostaddr").empty())
        target.params.emplace_back("host", "localhost");
    if (target.value("port").empty()) target.params.emplace_back("port", "5432");
    // Runs after the default is added, so only a port the address gave itself can fail this check.
    if (!isPortList(target.value("port")))
        throw std::invalid_argument("报警记录地址的端口必须是数字");
    return target;
}

}  // namespace vantrell
