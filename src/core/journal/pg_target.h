#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrell {

// Where a desk's shared journal lives, as libpq's connection parameters. The address is
// "postgresql://user@host:port/dbname?param=value&…" or libpq's "host=… dbname=… param=value"
// form. The password is never part of it: libpq reads it from ~/.pgpass (or PGPASSFILE) or
// PGPASSWORD.
struct PgTarget {
    // libpq keywords with their values, every one the address gives; never "password".
    std::vector<std::pair<std::string, std::string>> params;

    // A keyword's value, empty when the address does not give it.
    std::string value(std::string_view keyword) const;
    // user@host:port/dbname: the most a message ever says of the address.
    std::string describe() const;
};

// True for a PostgreSQL address in either form, false for anything else (a file name).
bool isPgAddress(const std::string& text);

// Reads an address with libpq's own parser; the host defaults to localhost, the port to 5432.
// Throws std::invalid_argument, with a text that never repeats the address, for an address that
// carries a password in any form, lacks a database name, has a port that is not a number or
// that libpq cannot read.
PgTarget parsePgTarget(const std::string& address);

}  // namespace vantrell
