#include "core/updater/release_verify.h"

#include <algorithm>
#include <cctype>

#include "core/updater/release_crypto.h"

namespace vantrell {
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

Verification verifyRelease(const Manifest& manifest, std::string_view archive,
                           std::string_view updatekey) {
    const std::string key = trimControl(updatekey);
    const std::string hash = lower(trimControl(manifest.field(3)));
    const std::string sig = trimControl(manifest.field(4));

    if (!key.empty()) {
        std::string rawKey;
        try {
            rawKey = base64Decode(key);
        } catch (const std::invalid_argument&) {
            throw VerifyError("升级公钥(updatekey)格式错误");
        }
        if (rawKey.size() != 32) throw VerifyError("升级公钥(updatekey)格式错误");
        if (hash.empty() || sig.empty()) throw VerifyError("升级清单缺少校验值或签名");
        std::string rawSig;
        try {
            rawSig = base64Decode(sig);
        } catch (const std::invalid_argument&) {
            throw VerifyError("签名格式错误");
        }
        // The signature covers field 3 as the manifest writes it.
        if (!ed25519Verify(rawKey, signedText(manifest.version(), trimControl(manifest.field(3))),
                           rawSig))
            throw VerifyError("签名无效");
    }
    if (hash.empty()) return Verification::Unverified;
    if (sha256Hex(archive) != hash) throw VerifyError("升级文件校验值不符");
    return key.empty() ? Verification::HashOnly : Verification::Signed;
}

}  // namespace vantrell
