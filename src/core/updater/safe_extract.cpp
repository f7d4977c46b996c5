#include "core/updater/safe_extract.h"

#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <zip.h>

#include "core/updater/update_lock.h"

namespace vantrell {
namespace fs = std::filesystem;
namespace {

// Unix file types in the high 16 bits of an entry's external attributes.
constexpr std::uint32_t kTypeMask = 0170000, kTypeLink = 0120000, kTypeDir = 0040000;

// Entry names are UTF-8, whatever the platform's narrow encoding.
fs::path utf8Path(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

struct ZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct Entry {
    zip_uint64_t index = 0;
    std::string relative;  // "/"-separated
    bool directory = false;
    std::uint64_t size = 0;
    fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read;
};

constexpr fs::perms kExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// "/"-separated, without empty and "." parts.
std::string normalised(std::string_view name);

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

[[noreturn]] void refuse(const std::string& why, const std::string& name) {
    throw ExtractError("压缩包被拒绝:" + why + ": " + name);
}

// Nothing inside dest on the way to the target may be a symbolic link or a file where a
// folder is needed, and the target itself may not be a folder when a file goes there. A file
// replacing an executable one stays executable.
void checkTarget(const fs::path& dest, Entry& e) {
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
        if (last && !e.directory) e.perms |= st.permissions() & kExec;
    }
}

std::vector<Entry> checkEntries(zip_t* z, const fs::path& dest, const ExtractLimits& limits,
                                const std::string& program) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0) throw ExtractError("压缩包无法读取");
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
        e.directory = name.back() == '/' || name.back() == '\\' || isDir;
        e.relative = normalised(name);
        if (e.relative.empty()) {
            if (e.directory) continue;  // "./" and the like
            refuse("不安全的路径", name);
        }
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        total += e.size;
        if (e.size > limits.maxTotalBytes || total > limits.maxTotalBytes)
            throw ExtractError("压缩包被拒绝:解压后过大");
        if (!e.directory && !files.insert(e.relative).second) refuse("重复的条目", name);
        if (unixMode && !isDir && (mode & 0777) != 0)
            e.perms = static_cast<fs::perms>(mode & 0777) | fs::perms::owner_read |
                      fs::perms::owner_write;
        if (!e.directory && !program.empty() && e.relative == program) e.perms |= kExec;
        checkTarget(dest, e);
        entries.push_back(std::move(e));
    }
    return entries;
}

void inflateEntry(zip_t* z, const Entry& e, const fs::path& out, std::uint64_t& total,
                  const ExtractLimits& limits, const std::atomic<bool>* abort) {
    std::unique_ptr<zip_file_t, ZipFileClose> f(zip_fopen_index(z, e.index, 0));
    if (!f) throw ExtractError("无法读取条目: " + e.relative);
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    if (!o) throw ExtractError("无法写入文件: " + e.relative);
    std::vector<char> buf(64 * 1024);
    std::uint64_t written = 0;
    for (;;) {
        if (abort && abort->load()) throw ExtractError("解压已取消");
        const zip_int64_t got = zip_fread(f.get(), buf.data(), buf.size());
        if (got < 0) throw ExtractError("条目已损坏: " + e.relative);
        if (got == 0) break;
        written += static_cast<std::uint64_t>(got);
        total += static_cast<std::uint64_t>(got);
        // The sizes in the directory were checked; data beyond them is refused too.
        if (written > e.size || total > limits.maxTotalBytes)
            throw ExtractError("压缩包被拒绝:解压后过大");
        o.write(buf.data(), got);
        if (!o) throw ExtractError("无法写入文件: " + e.relative);
    }
    o.close();
    if (!o) throw ExtractError("无法写入文件: " + e.relative);
    fs::permissions(out, e.perms);
    syncToDisk(out);
}

// What moving the entries into place did, so that a failure can undo it.
struct Placement {
    struct Moved {
        fs::path target;
        fs::path setAside;  // empty when nothing was there before
    };
    std::vector<Moved> moved;
    std::vector<fs::path> madeFolders;

    // Creates the missing folders of `folder` inside dest, noting each.
    void makeFolders(const fs::path& dest, const std::string& relative) {
        fs::path p = dest;
        for (const auto& part : parts(relative)) {
            p /= utf8Path(part);
            if (fs::create_directory(p)) madeFolders.push_back(p);
        }
    }

    // Puts the installation back as it was; false when some file could not be restored.
    bool undo() {
        bool ok = true;
        std::error_code ec;
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            fs::remove(it->target, ec);
            if (!it->setAside.empty()) {
                fs::rename(it->setAside, it->target, ec);
                if (ec) ok = false;
            }
        }
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) fs::remove(*it, ec);
        return ok;
    }
};

// `keepStaging` is set when set-aside files could not be put back: they stay for the user.
void placeEntries(const std::vector<Entry>& entries, const fs::path& dest, const fs::path& staging,
                  const InstallOptions& install, bool& keepStaging) {
    const fs::path aside = staging / "old";
    fs::create_directories(aside);
    Placement placement;
    try {
        std::set<fs::path> folders{dest};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const fs::path target = dest / utf8Path(e.relative);
            if (e.directory) {
                placement.makeFolders(dest, e.relative);
                continue;
            }
            const auto slash = e.relative.rfind('/');
            if (slash != std::string::npos)
                placement.makeFolders(dest, e.relative.substr(0, slash));
            if (install.beforePlace) install.beforePlace(placement.moved.size());
            Placement::Moved m{target, {}};
            if (fs::exists(fs::symlink_status(target))) {
                m.setAside = aside / std::to_string(i);
                fs::rename(target, m.setAside);
            }
            placement.moved.push_back(m);
            fs::rename(staging / std::to_string(i), target);
            folders.insert(target.parent_path());
        }
        for (const auto& f : folders) syncToDisk(f);
    } catch (const std::exception& e) {
        if (!placement.undo()) {
            keepStaging = true;
            throw ExtractError(std::string("安装失败,部分原文件未能恢复,保存在 ") + aside.string() +
                               ": " + e.what());
        }
        throw ExtractError(std::string("安装失败,已恢复原文件: ") + e.what());
    }
}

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
    std::unique_ptr<zip_t, ZipClose> z(
        zip_open(reinterpret_cast<const char*>(zipFile.u8string().c_str()),
                 ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) throw ExtractError("压缩包无法读取");
    const std::vector<Entry> entries =
        checkEntries(z.get(), dest, limits, normalised(install.program));

    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) throw ExtractError("无法创建临时文件夹: " + ec.message());
    bool keepStaging = false;
    try {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].directory)
                inflateEntry(z.get(), entries[i], staging / std::to_string(i), total, limits,
                             abort);
        if (abort && abort->load()) throw ExtractError("解压已取消");
        placeEntries(entries, dest, staging, install, keepStaging);
    } catch (const ExtractError&) {
        if (!keepStaging) fs::remove_all(staging, ec);
        throw;
    } catch (const std::exception& e) {
        fs::remove_all(staging, ec);
        throw ExtractError(std::string("无法写入文件: ") + e.what());
    } catch (...) {
        fs::remove_all(staging, ec);
        throw;
    }
    fs::remove_all(staging, ec);
}

}  // namespace vantrell
