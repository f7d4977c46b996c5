#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/journal/journal_file.h"
#include "core/journal/sqlite_store.h"

namespace vantrell {

// Receives the one line that says a damaged journal was set aside.
using JournalNote = std::function<void(const std::string&)>;

// Opens the journal file for its writer. A damaged file (an SQLite database that fails) is set
// aside (setAsideDamagedJournal) and a fresh journal takes its place; note gets the line that
// says so. Only the writer opens this way: a reader reports the damage and tries again later.
std::unique_ptr<SqliteStore> openSqliteJournal(const std::filesystem::path& file,
                                               const JournalNote& note);

// Moves the damaged journal file, with its -wal and -shm, to "<name>.damaged-<time>" (then
// "-2", "-3"… when that name is taken; an existing file is never replaced). It does so under
// the file's lock held alone, and only while the path still names the file that failed
// (damaged): a file another connection has already set aside and replaced is left alone, and
// nothing is returned. Throws JournalForeign when the path holds no SQLite database, and
// JournalError when the file cannot be moved.
std::optional<std::filesystem::path> setAsideDamagedJournal(const std::filesystem::path& file,
                                                            const FileIdentity& damaged);

// For the writer after a failed write, its connection closed: sets a file found damaged aside
// (with note's line). True when the path now names another file than the one written before
// (set aside here or by another connection), so row ids known from it mean nothing any more.
bool recoverSqliteJournal(const std::filesystem::path& file, const std::exception& failure,
                          const JournalNote& note);

}  // namespace vantrell
