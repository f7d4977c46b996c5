/*
 * Decides whether a downloaded release may be installed. verifyManifest checks the key and every
 * manifest field, then the Ed25519 signature over fields 0 to 3. verifyNewer compares dotted
 * versions, and verifyArchive hashes the archive bytes against field 3. verifyRelease runs them in
 * that order, so a bad signature is reported before version or hash problems. Every refusal is a
 * VerifyError whose text is shown to the user.
 */
#include "core/updater/release_verify.h"

#include <algorithm>
#include <cctype>

#include "core/updater/program_start.h"
#include "core/updater/release_crypto.h"

#ifndef VANTRELL_UPDATE_KEY
// Without this macro at build time the built-in key is empty. verifyManifest then refuses every
// manifest unless a key is configured.
#define VANTRELL_UPDATE_KEY ""
#endif

namespace vantrell {
namespace {

// Bytes 0 to 31 and DEL count as control characters. Bytes of 128 and up, as in UTF-8 text, pass
// because of the unsigned cast.
bool hasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Only lower-case hex is accepted, the same form Sha256::hex produces, so an upper-case digest in
// the manifest is refused here.
bool isSha256Hex(std::string_view s) {
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::string builtInUpdateKey() { return trimControl(VANTRELL_UPDATE_KEY); }

std::string effectiveUpdateKey(std::string_view configured) {
    const std::string key = trimControl(configured);
    return key.empty() ? builtInUpdateKey() : key;
}

void verifyManifest(const Manifest& manifest, std::string_view updatekey) {
    const std::string key = trimControl(updatekey);
    if (key.empty()) throw VerifyError(kUpdatesOffText);
    std::string rawKey;
    try {
        rawKey = base64Decode(key);
    } catch (const std::invalid_argument&) {
        throw VerifyError("升级公钥(updatekey)格式错误");
    }
    // Valid base64 that decodes to anything other than 32 bytes is refused as a malformed key.
    if (rawKey.size() != 32) throw VerifyError("升级公钥(updatekey)格式错误");

    // Fewer than five fields is reported the same way as an empty hash or an empty signature after
    // trimming.
    if (manifest.list.size() < 5 || trimControl(manifest.field(3)).empty() ||
        trimControl(manifest.field(4)).empty())
        throw VerifyError("升级清单缺少校验值或签名");
    if (manifest.list.size() > 5) throw VerifyError("升级清单字段过多");
    // A line end may follow the signature; anywhere else a control character is refused.
    const std::string sig = trimControl(manifest.field(4));
    // Fields 0 to 3 are tested untrimmed, so a trailing line end on any of them is refused; only
    // field 4 is trimmed first.
    for (std::size_t i = 0; i < 4; ++i)
        if (hasControl(manifest.field(i))) throw VerifyError("升级清单含控制字符");
    if (hasControl(sig)) throw VerifyError("升级清单含控制字符");

    // The scheme check ignores case. Anything else, such as a file: address or a relative path, is
    // refused.
    const std::string url = manifest.archiveUrl();
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://"))
        throw VerifyError("升级文件地址只能是 http:// 或 https://");
    try {
        // checkProgramName reports with runtime_error. Rewrapping keeps its text, so callers need
        // to catch only VerifyError.
        checkProgramName(manifest.program());
    } catch (const std::runtime_error& e) {
        throw VerifyError(e.what());
    }
    if (!isSha256Hex(manifest.field(3))) throw VerifyError("升级清单校验值格式错误");

    std::string rawSig;
    try {
        rawSig = base64Decode(sig);
    } catch (const std::invalid_argument&) {
        throw VerifyError("签名格式错误");
    }
    // The signature covers fields 0 to 3 as joined by signedText. Changing any of them, the digest
    // included, makes verification fail.
    if (!ed25519Verify(rawKey,
                       signedText(manifest.version(), manifest.field(1), manifest.program(),
                                  manifest.field(3)),
                       rawSig))
        throw VerifyError("签名无效");
}

bool namesInstalledVersion(const Manifest& manifest, std::string_view installedVersion) {
    try {
        // Only exact equality counts. An unparsable version on either side gives false instead of
        // throwing.
        return compareVersions(manifest.version(), installedVersion) == 0;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

void verifyNewer(const Manifest& manifest, std::string_view installedVersion) {
    int order = 0;
    try {
        // On a fresh install the empty version compares as "0", so any valid release above 0
        // counts as newer.
        order = compareVersions(manifest.version(), installedVersion.empty() ? std::string_view("0")
                                                                             : installedVersion);
    } catch (const std::invalid_argument&) {
        throw VerifyError("版本号无效: " + manifest.version() + " / " +
                          std::string(installedVersion));
    }
    // Equal versions are refused as well as older ones, so reinstalling the same release fails
    // here.
    if (order <= 0)
        throw VerifyError("升级版本 " + manifest.version() + " 不比已安装的版本 " +
                          std::string(installedVersion) + " 新");
}

void verifyArchive(const Manifest& manifest, std::string_view archive) {
    // The comparison is exact on strings. Field 3 is not trimmed or re-checked here;
    // verifyManifest is what ensures its form.
    if (sha256Hex(archive) != manifest.field(3)) throw VerifyError("升级文件校验值不符");
}

void verifyRelease(const Manifest& manifest, std::string_view archive, std::string_view updatekey,
                   std::string_view installedVersion) {
    verifyManifest(manifest, updatekey);
    verifyNewer(manifest, installedVersion);
    verifyArchive(manifest, archive);
}

}  // namespace vantrell
