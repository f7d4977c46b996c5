/*
 * Polls the cookie file's metadata at most once a second and reads the file only after a change
 * has stayed the same across two looks. identityOf builds the key that is compared, check decides
 * when to read, and take reads, validates and compares the text. taken_ and seen_ start equal at
 * construction, so a file left untouched is never read again.
 */
#include "core/runtime/cookie_file_watch.h"

#include <exception>

#include "core/collect/cookie_text.h"
#include "core/runtime/cookie_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vantrell {
namespace {

using Identity = CookieFileWatch::Identity;

// A file that is missing or cannot be examined gives a default Identity with exists false: its
// disappearance counts as a change but is never read.
Identity identityOf(const std::filesystem::path& file) {
    Identity id;
#ifdef _WIN32
    // Here there is no inode or change time, so only size and write time identify the file, and a
    // change to its rights alone goes unseen.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return id;
    const auto mtime = std::filesystem::last_write_time(file, ec);
    if (ec) return id;
    id.size = size;
    id.mtimeNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(mtime.time_since_epoch()).count();
#else
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return id;
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    const auto ns = [](const timespec& t) {
        // Seconds and nanoseconds are joined into one count; for example, 2 s and 5 ns give
        // 2000000005.
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    id.mtimeNs = ns(st.st_mtim);
    id.ctimeNs = ns(st.st_ctim);
#endif
    id.exists = true;
    return id;
}

}  // namespace

CookieFileWatch::CookieFileWatch(std::filesystem::path file, std::string cookie, Logger& logger)
    : file_(std::move(file)), cookie_(std::move(cookie)), logger_(logger) {
    taken_ = identityOf(file_);
    seen_ = taken_;
}

std::optional<std::string> CookieFileWatch::check(Clock::time_point now) {
    // nextLook_ starts at the clock's epoch, so the first call looks.
    if (now < nextLook_) return std::nullopt;
    nextLook_ = now + std::chrono::seconds(1);
    const Identity id = identityOf(file_);
    // A file still being written changes again within the second: it is read once it holds.
    const bool settled = id == seen_;
    seen_ = id;
    // Example: the file is replaced, and the next look finds identity B, which differs from seen_
    // A, so it is not settled yet. The look after finds B equal to seen_ and different from taken_
    // A, so the file is read. Later looks find B equal to taken_ and stay quiet.
    if (!settled || id == taken_ || !id.exists) return std::nullopt;
    // taken_ moves before the read, so a refused file is not tried again until its identity
    // changes again, for instance through a chmod that moves the change time.
    taken_ = id;
    return take();
}

std::optional<std::string> CookieFileWatch::take() {
    std::string cookie;
    try {
        cookie = readCookieFile(file_.string());
    } catch (const std::exception& e) {
        logger_.log(std::string("会话文件不能使用(") + e.what() + "),沿用原会话");
        return std::nullopt;
    }
    if (!holdsSession(cookie)) {
        logger_.log("会话文件" + file_.string() + "没有DWRSESSIONID,沿用原会话");
        return std::nullopt;
    }
    // The session already held gives nothing, so rewriting the same text causes no renewal.
    if (cookie == cookie_) return std::nullopt;
    cookie_ = cookie;
    return cookie;
}

}  // namespace vantrell
