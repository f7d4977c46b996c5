/*
 * Holds what the simulated update server serves: a manifest text and the files under its update
 * folder, all behind one mutex. The manifest is an override text if one is set, otherwise the
 * current version, archive address and program, signed over the bytes of "update.zip" when a key
 * file was given. File lookups try files set in memory first, then the folder on disk, and for
 * "update.zip" fall back to a one-entry archive that makeStoredZip builds on each request.
 */
#include "update_store.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "release_signer.h"

namespace vantrell::sim {
namespace {

// Table-driven, bit-reflected CRC-32 as ZIP entries carry it; the table is built once, on first
// call.
std::uint32_t crc32(const std::string& data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFU;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

// Writes the low 16 bits little-endian, as ZIP fields are laid out; put32 of 0x12345678 appends
// bytes 78 56 34 12.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A plain file name: no folders, nothing hidden, nothing that climbs out of the folder.
bool isPlainName(const std::string& name) {
    // One leading-dot check rejects ".", ".." and hidden names together; "a/b" and "a\b" fail on
    // their separators.
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

// Entries come out in map order, sorted by name; every entry is stored uncompressed, so sizes and
// offsets fit only 32-bit fields and the entry count only 16-bit fields.
std::string makeStoredZip(const std::map<std::string, std::string>& entries) {
    std::string out, central;
    const std::uint32_t dosTime = 0, dosDate = (44u << 9) | (1u << 5) | 1u;  // 2024-01-01
    for (const auto& [name, data] : entries) {
        // Kept so the central directory record can point back to this local header.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(data);
        const auto size = static_cast<std::uint32_t>(data.size());
        // Local file header; version needed 20.
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800);  // names in UTF-8
        put16(out, 0);       // stored
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, crc);
        // Compressed and uncompressed sizes are equal because nothing is compressed.
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<std::uint32_t>(name.size()));
        put16(out, 0);
        out += name;
        out += data;

        // The central directory record repeats the local header's fields and adds zero comment
        // length, disk number and attributes, then this entry's offset.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, static_cast<std::uint32_t>(name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += name;
    }
    // The central directory starts right after the last entry's data.
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    // End record: disk numbers 0, the entry count for this disk and in total, the directory's size
    // and offset, and no comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

UpdateStore::UpdateStore(std::string version, std::string program, std::string dir,
                         const std::string& keyFile)
    : version_(std::move(version)), program_(std::move(program)), dir_(std::move(dir)) {
    // Without a key file no signer exists and manifests stay unsigned; a bad key file throws out
    // of the constructor.
    if (!keyFile.empty()) signer_ = std::make_unique<release::Signer>(keyFile);
}

UpdateStore::~UpdateStore() = default;

// Copies the fields and releases the lock before calling file(), which takes the same
// non-recursive mutex and would otherwise deadlock.
std::string UpdateStore::manifest(const std::string& baseUrl) const {
    std::string version, program;
    {
        std::lock_guard lock(mutex_);
        if (!manifestOverride_.empty()) return manifestOverride_;
        version = version_;
        program = program_;
    }
    const std::string url = baseUrl + "/update/update.zip";
    if (!signer_) return version + "#" + url + "#" + program;
    // Signs the bytes that file("update.zip") would serve now, following the same order of
    // sources.
    return signer_->manifest(version, url, program, file("update.zip").value_or(""));
}

void UpdateStore::setVersion(const std::string& version) {
    std::lock_guard lock(mutex_);
    version_ = version;
}

void UpdateStore::setProgram(const std::string& program) {
    std::lock_guard lock(mutex_);
    program_ = program;
}

void UpdateStore::setManifestOverride(const std::string& text) {
    std::lock_guard lock(mutex_);
    manifestOverride_ = text;
}

void UpdateStore::setFile(const std::string& name, const std::string& bytes) {
    // Checked before locking; throws std::invalid_argument rather than storing a name that file()
    // would refuse.
    if (!isPlainName(name)) throw std::invalid_argument("not a plain file name: " + name);
    std::lock_guard lock(mutex_);
    files_[name] = bytes;
}

std::optional<std::string> UpdateStore::file(const std::string& name) const {
    // Refusing these names keeps a lookup from reaching outside dir_.
    if (!isPlainName(name)) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (auto it = files_.find(name); it != files_.end()) return it->second;
    if (!dir_.empty()) {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            return s.str();
        }
    }
    if (name == "update.zip") {
        // Built again on each call from the current version_, so setVersion changes this archive's
        // contents and hash.
        return makeStoredZip({{"update-note.txt", "Vantrell release " + version_ + "\n"}});
    }
    return std::nullopt;
}

}  // namespace vantrell::sim
