/*
 * Unpacks an update ZIP with libzip in three phases. checkEntries walks the central directory,
 * fixes each entry's permissions and refuses the whole archive on any unsafe name, link,
 * encryption, unsupported method, duplicate, size excess, clash with the placement's own paths, or
 * obstruction in dest. stage inflates every file into staging under its index number, hashing what
 * it writes, and builds a PlacementIntent of folders to create and files to move or set aside
 * under old/. Only then does placeFiles move anything into dest.
 */
#include "core/updater/safe_extract.h"

#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <zip.h>

#include "core/updater/installed_version.h"
#include "core/updater/placement_intent.h"
#include "core/updater/release_crypto.h"
#include "core/updater/update_lock.h"

namespace vantrell {
namespace fs = std::filesystem;
namespace {

// Unix file types in the high 16 bits of an entry's external attributes.
constexpr std::uint32_t kTypeMask = 0170000, kTypeLink = 0120000, kTypeDir = 0040000;

// Discards instead of closing, so nothing is written back to the archive, which is opened
// read-only anyway.
struct ZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One checked entry: its libzip index, its cleaned relative path, whether it is a folder, its
// uncompressed size from the directory, and the mode it will get (rw-r--r-- by default).
struct Entry {
    zip_uint64_t index = 0;
    std::string relative;  // "/"-separated
    bool directory = false;
    std::uint64_t size = 0;
    fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read;
};

// Execute bits for owner, group and others. They are copied from a file being replaced and added
// for the program.
constexpr fs::perms kExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// "/"-separated, without empty and "." parts.
std::string normalised(std::string_view name);

// Splits on both '/' and '\' and keeps empty parts, so "a//b/" gives "a", "", "b", "". Callers
// skip the empty and "." parts themselves.
std::vector<std::string> parts(std::string_view name) {
    std::vector<std::string> out;
    std::string cur;
    for (const char c : name) {
        if (c == '/' || c == '\\') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Every refusal names the reason and the entry as it appears in the archive.
[[noreturn]] void refuse(const std::string& why, const std::string& name) {
    throw ExtractError("压缩包被拒绝:" + why + ": " + name);
}

// Nothing inside dest on the way to the target may be a symbolic link or a file where a
// folder is needed, and the target itself may not be a folder when a file goes there. A file
// replacing an executable one stays executable.
void checkTarget(const fs::path& dest, Entry& e) {
    // Walks dest one part at a time with symlink_status, so links are seen instead of followed. It
    // stops at the first part that is not on disk, since nothing deeper can exist there. E.g. for
    // "bin/app" with dest/bin a regular file, the first step refuses.
    fs::path p = dest;
    const auto ps = parts(e.relative);
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].empty() || ps[i] == ".") continue;
        p /= utf8Path(ps[i]);
        const auto st = fs::symlink_status(p);
        if (!fs::exists(st)) return;
        if (fs::is_symlink(st)) refuse("路径中有符号链接", e.relative);
        const bool last = i + 1 == ps.size();
        if ((!last || e.directory) && !fs::is_directory(st)) refuse("路径被文件占用", e.relative);
        if (last && !e.directory && fs::is_directory(st)) refuse("路径被文件夹占用", e.relative);
        // Only the execute bits of the existing file carry over; its other bits do not change the
        // entry's mode.
        if (last && !e.directory) e.perms |= st.permissions() & kExec;
    }
}

// Whether an entry lands on one of the placement's own files or folders (or on a folder that
// holds one of them).
bool landsOnReserved(const std::string& relative, const std::vector<std::string>& reserved) {
    // Matches equal paths, or a path below another at a '/' boundary, so "upd" does not cover
    // "updater/x".
    const auto within = [](const std::string& inner, const std::string& outer) {
        return inner == outer || inner.rfind(outer + "/", 0) == 0;
    };
    for (const auto& r : reserved)
        if (within(relative, r) || within(r, relative)) return true;
    return false;
}

std::vector<Entry> checkEntries(zip_t* z, const fs::path& dest, const ExtractLimits& limits,
                                const std::string& program,
                                const std::vector<std::string>& reserved) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0) throw ExtractError("压缩包无法读取");
    // The count is checked before any entry is read, so an oversized directory is refused at once.
    if (static_cast<std::uint64_t>(n) > limits.maxEntries)
        throw ExtractError("压缩包被拒绝:条目过多 (" + std::to_string(n) + ")");
    std::vector<Entry> entries;
    std::set<std::string> files;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ExtractError("压缩包无法读取");
        const std::string name = st.name;
        if (!isSafeEntryName(name)) refuse("不安全的路径", name);
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0)
            throw ExtractError("压缩包无法读取");
        // The Unix mode sits in the high 16 bits. It is trusted only when the creating system is
        // Unix and the mode is non-zero.
        const std::uint32_t mode = attr >> 16;
        const bool unixMode = opsys == ZIP_OPSYS_UNIX && mode != 0;
        const bool isDir = unixMode && (mode & kTypeMask) == kTypeDir;
        if (unixMode && (mode & kTypeMask) == kTypeLink) refuse("符号链接", name);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            refuse("加密条目", name);
        if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
            st.comp_method != ZIP_CM_DEFLATE)
            refuse("不支持的压缩方式", name);
        Entry e;
        e.index = i;
        // A trailing '/' or '\' also marks a folder, whatever the mode bits say.
        e.directory = name.back() == '/' || name.back() == '\\' || isDir;
        e.relative = normalised(name);
        if (e.relative.empty()) {
            if (e.directory) continue;  // "./" and the like
            refuse("不安全的路径", name);
        }
        // A missing size counts as 0. inflateEntry refuses any data beyond it, so such an entry
        // can only be empty.
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // Testing each size alone as well as the sum catches wrapping: a size near 2^64 would wrap
        // total but fails the first test.
        total += e.size;
        if (e.size > limits.maxTotalBytes || total > limits.maxTotalBytes)
            throw ExtractError("压缩包被拒绝:解压后过大");
        // Duplicates are judged after normalising, so "a/b", "a\b" and "./a/b" are one path.
        // Repeated folders are allowed.
        if (!e.directory && !files.insert(e.relative).second) refuse("重复的条目", name);
        if (!e.directory && landsOnReserved(e.relative, reserved))
            refuse("与升级程序自己的文件冲突", name);
        // The stored permission bits replace the default, and owner read and write are always
        // added, e.g. stored 0555 becomes 0755.
        if (unixMode && !isDir && (mode & 0777) != 0)
            e.perms = static_cast<fs::perms>(mode & 0777) | fs::perms::owner_read |
                      fs::perms::owner_write;
        // extractArchive normalises install.program before passing it, so it compares with
        // e.relative in the same form.
        if (!e.directory && !program.empty() && e.relative == program) e.perms |= kExec;
        // Checked against dest as it is now; this may also add execute bits taken from the file
        // being replaced.
        checkTarget(dest, e);
        entries.push_back(std::move(e));
    }
    return entries;
}

// Inflates one entry into `out` and flushes it; the SHA-256 of what was written.
std::string inflateEntry(zip_t* z, const Entry& e, const fs::path& out, std::uint64_t& total,
                         const ExtractLimits& limits, const std::atomic<bool>* abort) {
    std::unique_ptr<zip_file_t, ZipFileClose> f(zip_fopen_index(z, e.index, 0));
    if (!f) throw ExtractError("无法读取条目: " + e.relative);
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    if (!o) throw ExtractError("无法写入文件: " + e.relative);
    std::vector<char> buf(std::size_t{64} * 1024);
    std::uint64_t written = 0;
    Sha256 sha;
    for (;;) {
        // Abort is polled once per 64 KiB read, so a cancel takes effect within one block.
        if (abort && abort->load()) throw ExtractError("解压已取消");
        const zip_int64_t got = zip_fread(f.get(), buf.data(), buf.size());
        if (got < 0) throw ExtractError("条目已损坏: " + e.relative);
        if (got == 0) break;
        // total spans all entries and comes by reference from stage, while written counts this
        // entry alone.
        written += static_cast<std::uint64_t>(got);
        total += static_cast<std::uint64_t>(got);
        // The sizes in the directory were checked; data beyond them is refused too.
        if (written > e.size || total > limits.maxTotalBytes)
            throw ExtractError("压缩包被拒绝:解压后过大");
        o.write(buf.data(), got);
        if (!o) throw ExtractError("无法写入文件: " + e.relative);
        sha.update({buf.data(), static_cast<std::size_t>(got)});
    }
    o.close();
    if (!o) throw ExtractError("无法写入文件: " + e.relative);
    // Permissions and the flush come after the stream is closed and checked. The returned hash
    // covers exactly the bytes written.
    fs::permissions(out, e.perms);
    syncToDisk(out);
    return sha.hex();
}

// symlink_status makes a dangling link count as present. An error counts as absent.
bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The placement's own files and folders, as names relative to dest when they lie inside it.
std::vector<std::string> reservedNames(const fs::path& dest,
                                       std::initializer_list<fs::path> paths) {
    std::vector<std::string> out;
    // Both paths are normalised lexically, without touching the disk. Paths outside dest start
    // with ".." and are skipped, e.g. with dest /d, "/d/.upd/s" gives ".upd/s" and "/tmp/x" is
    // dropped.
    const fs::path base = dest.lexically_normal();
    for (const auto& p : paths) {
        const fs::path rel = p.lexically_normal().lexically_relative(base);
        if (rel.empty() || *rel.begin() == "..") continue;
        const auto u8 = rel.generic_u8string();
        out.push_back(normalised(std::string(u8.begin(), u8.end())));
    }
    return out;
}

// Plans the missing folders on the way to `folder` (relative to dest), outer ones first.
void planFolders(PlacementIntent& intent, std::set<std::string>& planned, const fs::path& dest,
                 const std::string& folder) {
    // Builds the prefixes "a", "a/b" and so on. Each is recorded only when it is neither planned
    // already nor on disk, so the list runs outer first without duplicates across entries.
    std::string sofar;
    for (const auto& part : parts(folder)) {
        if (part.empty() || part == ".") continue;
        sofar += (sofar.empty() ? "" : "/") + part;
        if (!planned.count(sofar) && !present(dest / utf8Path(sofar))) {
            planned.insert(sofar);
            intent.folders.push_back(sofar);
        }
    }
}

// Inflates every entry into staging and writes the record of the version; the plan of their
// placement.
PlacementIntent stage(zip_t* z, const std::vector<Entry>& entries, const fs::path& dest,
                      const fs::path& staging, const ExtractLimits& limits,
                      const std::atomic<bool>* abort, const std::string& version) {
    PlacementIntent intent;
    // Only the staging folder's name is recorded in the intent, as UTF-8.
    const auto name = staging.filename().u8string();
    intent.staging.assign(name.begin(), name.end());
    std::set<std::string> planned;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const auto slash = e.relative.rfind('/');
        planFolders(intent, planned, dest,
                    e.directory ? e.relative
                                : e.relative.substr(0, slash == std::string::npos ? 0 : slash));
        if (e.directory) continue;
        // Staged files are named by their position in entries, which keeps the names unique and
        // free of archive text. E.g. entry 2 becomes staging/2, and is set aside as old/2 when it
        // replaces a file.
        const std::string staged = std::to_string(i);
        const std::string sha = inflateEntry(z, e, staging / staged, total, limits, abort);
        // Replacement is judged from dest as it is now. A non-empty set-aside path is where the
        // current file goes before the new one takes its place.
        const bool replaces = present(dest / utf8Path(e.relative));
        intent.files.push_back({e.relative, staged, replaces ? "old/" + staged : "", sha});
    }
    // The version record is one more file of the same placement, so it moves in and is undone
    // together with the rest.
    if (!version.empty()) {
        const std::string record = version + "\n";
        writeFileDurably(staging / "version", record);
        const bool replaces = present(installedVersionFile(dest));
        intent.files.push_back({kInstalledVersionFileName, "version", replaces ? "old/version" : "",
                                sha256Hex(record)});
    }
    // The staging folder itself is flushed after all its files are written.
    syncToDisk(staging);
    return intent;
}

// Drops empty and "." parts and rejoins with '/', so "./a\b/" gives "a/b".
std::string normalised(std::string_view name) {
    std::string out;
    for (const auto& p : parts(name)) {
        if (p.empty() || p == ".") continue;
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

}  // namespace

// ".." is refused only as a whole part, so "a..b" passes. A part split off by '\' counts the same
// as one split off by '/'.
bool isSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find(':') != std::string_view::npos) return false;
    for (const auto& p : parts(name))
        if (p == "..") return false;
    return true;
}

void extractArchive(const fs::path& zipFile, const fs::path& dest, const fs::path& staging,
                    const ExtractLimits& limits, const std::atomic<bool>* abort,
                    const InstallOptions& install) {
    int err = 0;
    // ZIP_CHECKCONS makes libzip check the archive's structure for consistency when it opens.
    std::unique_ptr<zip_t, ZipClose> z(
        zip_open(reinterpret_cast<const char*>(zipFile.u8string().c_str()),
                 ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) throw ExtractError("压缩包无法读取");
    // The intent file lives in staging's parent, so the remove_all of staging below leaves it in
    // place.
    const fs::path intentFile = staging.parent_path() / kIntentFileName;
    // All checks finish before staging is touched, so a refused archive leaves both dest and
    // staging as they were.
    const std::vector<Entry> entries =
        checkEntries(z.get(), dest, limits, normalised(install.program),
                     reservedNames(dest, {intentFile, staging, installedVersionFile(dest)}));

    std::error_code ec;
    // Any leftover staging folder is discarded and recreated with old/ for set-aside files. Only
    // the error from creating the folders is tested, since that call overwrites ec.
    fs::remove_all(staging, ec);
    fs::create_directories(staging / "old", ec);
    if (ec) throw ExtractError("无法创建临时文件夹: " + ec.message());
    // An intent left on the disk means the placement is not settled: its staging folder stays
    // for recoverPlacement.
    const auto dropStaging = [&] {
        if (!present(intentFile)) fs::remove_all(staging, ec);
    };
    try {
        const PlacementIntent intent =
            stage(z.get(), entries, dest, staging, limits, abort, install.version);
        // A last abort check after staging. From here on placeFiles runs without consulting abort.
        if (abort && abort->load()) throw ExtractError("解压已取消");
        placeFiles(intentFile, dest, intent, install.beforeStep);
    } catch (const ExtractError&) {
        dropStaging();
        throw;
    } catch (const std::exception& e) {
        dropStaging();
        throw ExtractError(std::string("无法写入文件: ") + e.what());
    } catch (...) {
        dropStaging();
        throw;
    }
}

}  // namespace vantrell
