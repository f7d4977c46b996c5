/*
 * Sets a corrupt SQLite journal aside under a new name so that a fresh one can be created in its
 * place. setAsideDamagedJournal takes the journal's file lock exclusively and checks that the path
 * still names the file that failed and that it holds SQLite. It then tries timestamped names until
 * one is free and moves the file there, with its -wal and -shm. openSqliteJournal and
 * recoverSqliteJournal both feed it the identity carried by a JournalCorrupt, and they pass the
 * note line on only when their own call did the move.
 */
#include "core/journal/damaged_journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include "core/base/clock.h"
#include "core/journal/journal_file_lock.h"

namespace vantrell {
namespace {

constexpr const char* kSideFiles[] = {"-wal", "-shm"};

std::filesystem::path withSuffix(const std::filesystem::path& file, const std::string& suffix) {
    return file.string() + suffix;
}

std::string timeStamp() {
    const LocalDateTime t = Clock::instance().now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return stamp;
}

[[noreturn]] void cannotMove(const std::filesystem::path& file, int err) {
    throw JournalError("无法另存损坏的报警记录 " + file.string() + ": " + std::strerror(err));
}

// Gives the file the name kept unless that name is taken; false when it is.
bool moveWithoutReplacing(const std::filesystem::path& file, const std::filesystem::path& kept) {
    // link() fails with EEXIST when kept exists, so the move never replaces a file, and only then
    // is the old name unlinked. If that unlink fails, the new link is removed again so the file
    // keeps just its original name.
    if (::link(file.c_str(), kept.c_str()) == 0) {
        if (::unlink(file.c_str()) != 0) {
            const int err = errno;
            ::unlink(kept.c_str());
            cannotMove(file, err);
        }
        return true;
    }
    if (errno == EEXIST) return false;
    // Only the errors meaning hard links are unavailable fall through to the exists-then-rename
    // path; any other error throws.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK &&
        errno != ENOSYS)
        cannotMove(file, errno);
    // No hard links on this file system: the lock keeps every connection of the program out,
    // so the name checked free stays free.
    std::error_code ec;
    if (std::filesystem::exists(kept, ec)) return false;
    if (std::rename(file.c_str(), kept.c_str()) != 0) cannotMove(file, errno);
    return true;
}

bool nameTaken(const std::filesystem::path& kept) {
    std::error_code ec;
    if (std::filesystem::exists(kept, ec)) return true;
    for (const char* side : kSideFiles)
        if (std::filesystem::exists(withSuffix(kept, side), ec)) return true;
    return false;
}

std::string damagedNote(const std::string& reason, const std::filesystem::path& kept) {
    return "报警记录文件已损坏(" + reason + "),原文件已另存为 " + kept.string() + ",已新建报警记录";
}

}  // namespace

std::optional<std::filesystem::path> setAsideDamagedJournal(const std::filesystem::path& file,
                                                            const FileIdentity& damaged) {
    JournalFileLock lock(file);
    std::unique_lock held(lock);
    // A different identity, or no file at all, means another connection already set the file
    // aside, so nothing is done.
    if (fileIdentity(file) != damaged) return std::nullopt;
    if (journalFileContent(file) != JournalFileContent::Sqlite)
        throw JournalForeign("报警记录文件不是SQLite数据库,未作改动: " + file.string());
    const std::string base = file.string() + ".damaged-" + timeStamp();
    // Example: the first try is journal.sqlite.damaged-<stamp>; if that name or its -wal or -shm
    // exists, the next tries are <stamp>-2, then <stamp>-3.
    for (int n = 1;; ++n) {
        const std::filesystem::path kept = n == 1 ? base : base + "-" + std::to_string(n);
        if (nameTaken(kept) || !moveWithoutReplacing(file, kept)) continue;
        for (const char* side : kSideFiles) {
            const auto from = withSuffix(file, side);
            std::error_code ec;
            // Side files are moved on a best-effort basis: a failed rename is ignored, because the
            // main file has already moved.
            if (std::filesystem::exists(from, ec))
                std::filesystem::rename(from, withSuffix(kept, side), ec);
        }
        return kept;
    }
}

std::unique_ptr<SqliteStore> openSqliteJournal(const std::filesystem::path& file,
                                               const JournalNote& note) {
    try {
        return std::make_unique<SqliteStore>(file);
    } catch (const JournalCorrupt& e) {
        // A corrupt error without a file identity cannot be checked against the path, so it is
        // passed on.
        if (!e.file()) throw;
        if (const auto kept = setAsideDamagedJournal(file, *e.file()))
            note(damagedNote(e.what(), *kept));
        // Reopened whether or not this call moved the file; a failure here propagates to the
        // caller.
        return std::make_unique<SqliteStore>(file);
    }
}

bool recoverSqliteJournal(const std::filesystem::path& file, const std::exception& failure,
                          const JournalNote& note) {
    if (dynamic_cast<const JournalReplaced*>(&failure)) return true;
    const auto* corrupt = dynamic_cast<const JournalCorrupt*>(&failure);
    if (!corrupt || !corrupt->file()) return false;
    if (const auto kept = setAsideDamagedJournal(file, *corrupt->file()))
        note(damagedNote(corrupt->what(), *kept));
    return true;
}

}  // namespace vantrell
