#include "core/updater/safe_extract.h"

#include <fstream>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <zip.h>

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
// folder is needed, and the target itself may not be a folder when a file goes there.
void checkTarget(const fs::path& dest, const Entry& e) {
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
    }
}

std::vector<Entry> checkEntries(zip_t* z, const fs::path& dest, const ExtractLimits& limits) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0) throw ExtractError("压缩包无法读取");
    if (static_cast<std::uint64_t>(n) > limits.maxEntries)
        throw ExtractError("压缩包被拒绝:条目过多 (" + std::to_string(n) + ")");
    std::vector<Entry> entries;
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
        for (const auto& p : parts(name)) {
            if (p.empty() || p == ".") continue;
            if (!e.relative.empty()) e.relative += '/';
            e.relative += p;
        }
        if (e.relative.empty()) {
            if (e.directory) continue;  // "./" and the like
            refuse("不安全的路径", name);
        }
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        total += e.size;
        if (e.size > limits.maxTotalBytes || total > limits.maxTotalBytes)
            throw ExtractError("压缩包被拒绝:解压后过大");
        if (unixMode && !isDir && (mode & 0777) != 0)
            e.perms = static_cast<fs::perms>(mode & 0777) | fs::perms::owner_read |
                      fs::perms::owner_write;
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
                    const ExtractLimits& limits, const std::atomic<bool>* abort) {
    int err = 0;
    std::unique_ptr<zip_t, ZipClose> z(
        zip_open(reinterpret_cast<const char*>(zipFile.u8string().c_str()),
                 ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) throw ExtractError("压缩包无法读取");
    const std::vector<Entry> entries = checkEntries(z.get(), dest, limits);

    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) throw ExtractError("无法创建临时文件夹: " + ec.message());
    try {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].directory)
                inflateEntry(z.get(), entries[i], staging / std::to_string(i), total, limits,
                             abort);
        if (abort && abort->load()) throw ExtractError("解压已取消");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const fs::path target = dest / utf8Path(entries[i].relative);
            if (entries[i].directory) {
                fs::create_directories(target);
                continue;
            }
            fs::create_directories(target.parent_path());
            fs::rename(staging / std::to_string(i), target);
        }
    } catch (const fs::filesystem_error& e) {
        fs::remove_all(staging, ec);
        throw ExtractError(std::string("无法写入文件: ") + e.what());
    } catch (...) {
        fs::remove_all(staging, ec);
        throw;
    }
    fs::remove_all(staging, ec);
}

}  // namespace vantrell
