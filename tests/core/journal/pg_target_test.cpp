#include "core/journal/pg_target.h"

#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/journal/journal_location.h"
#include "support/case_name.h"

namespace vantrell::testing {
namespace {

// Every refused address holds this secret somewhere; no message may repeat it.
constexpr const char* kSecret = "Zq81x";

struct Refused {
    const char* what;
    std::string address;
    std::string message;  // how the refusal starts
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.what; }

constexpr const char* kPasswordRefused = "报警记录地址不能包含密码";
constexpr const char* kUnreadable = "报警记录地址无法读取";

class RefusedAddress : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedAddress, IsRefusedWithoutRepeatingIt) {
    const auto& c = GetParam();
    try {
        parseJournalLocation(c.address, "/opt/vantrell");
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with(c.message)) << message;
        EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
        EXPECT_EQ(message.find("Pw9"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PgTarget, RefusedAddress,
    ::testing::Values(
        Refused{"a password", "postgresql://desk:Zq81x@db:5432/journal", kPasswordRefused},
        Refused{"a password holding a slash",
                "postgresql://desk:Zq81x/Pw9@127.0.0.1:55432/vantrell", kPasswordRefused},
        Refused{"a password holding an at sign", "postgres://desk:Zq81x@Pw9@db/vantrell",
                kPasswordRefused},
        Refused{"a password with an encoded slash", "postgresql://desk:Zq81x%2FPw9@db/vantrell",
                kPasswordRefused},
        Refused{"a password holding a question mark", "postgresql://desk:Zq81x?Pw9@db/vantrell",
                kPasswordRefused},
        Refused{"a password as a query parameter",
                "postgresql://desk@db/vantrell?sslmode=require&password=Zq81x", kPasswordRefused},
        Refused{"a password under an encoded keyword",
                "postgresql://desk@db/vantrell?pass%77ord=Zq81x", kPasswordRefused},
        Refused{"a keyword form password", "host=db user=desk password=Zq81x dbname=vantrell",
                kPasswordRefused},
        Refused{"a quoted keyword form password",
                "  host = db password = 'Zq81x Pw9' dbname = vantrell", kPasswordRefused},
        Refused{"a password libpq cannot decode", "postgresql://desk@db/vantrell?password=Zq81x%zz",
                kUnreadable},
        Refused{"a password holding a slash and a question mark",
                "postgresql://desk:Zq81x/Pw9?a@db/vantrell", kUnreadable},
        Refused{"a secret where a keyword belongs", "host=db dbname=vantrell Zq81x", kUnreadable},
        Refused{"a port that is not a number", "host=db port=Zq81x dbname=vantrell",
                "报警记录地址的端口必须是数字"},
        Refused{"no database", "postgresql://desk@db:5432", "报警记录地址缺少数据库名"}),
    NameByWhat());

struct Accepted {
    const char* what;
    std::string address;
    std::string described;
};
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.what; }

class AcceptedAddress : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedAddress, IsAServerDescribedWithoutParameters) {
    const auto& c = GetParam();
    const auto loc = parseJournalLocation(c.address, "/opt/vantrell");
    EXPECT_TRUE(loc.server);
    EXPECT_EQ(loc.target.describe(), c.described);
    EXPECT_EQ(loc.describe(), "postgresql://" + c.described);
}

INSTANTIATE_TEST_SUITE_P(
    PgTarget, AcceptedAddress,
    ::testing::Values(
        Accepted{"an address", "postgresql://desk@db.lan:6543/journal", "desk@db.lan:6543/journal"},
        Accepted{"the short scheme", "postgres://desk@db.lan/journal", "desk@db.lan:5432/journal"},
        Accepted{"no user, host or port", "postgresql:///journal", "localhost:5432/journal"},
        Accepted{"an encoded user", "postgresql://desk%40lan@db/journal",
                 "desk@lan@db:5432/journal"},
        Accepted{"the keyword form", "host=db.lan port=6543 user=desk dbname=journal",
                 "desk@db.lan:6543/journal"},
        Accepted{"a socket folder", "host=/run/postgresql dbname=journal",
                 "/run/postgresql:5432/journal"},
        Accepted{"two hosts", "postgresql://desk@db1:5432,db2:5433/journal",
                 "desk@db1,db2:5432,5433/journal"}),
    NameByWhat());

struct File {
    const char* what;
    std::string url;
    std::string file;
};
void PrintTo(const File& c, std::ostream* os) { *os << c.what; }

class FileAddress : public ::testing::TestWithParam<File> {};

TEST_P(FileAddress, IsAFileInTheJournalFolder) {
    const auto& c = GetParam();
    const auto loc = parseJournalLocation(c.url, "/opt/vantrell");
    EXPECT_FALSE(loc.server);
    EXPECT_EQ(loc.file, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    PgTarget, FileAddress,
    ::testing::Values(File{"nothing", "", "/opt/vantrell/journal.sqlite"},
                      File{"a relative file", "notes.txt", "/opt/vantrell/notes.txt"},
                      File{"an absolute file", "/data/j.sqlite", "/data/j.sqlite"},
                      File{"a file with an equals sign", "old=1.sqlite",
                           "/opt/vantrell/old=1.sqlite"}),
    NameByWhat());

}  // namespace
}  // namespace vantrell::testing
