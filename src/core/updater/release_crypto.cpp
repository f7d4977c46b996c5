/*
 * Wraps OpenSSL EVP for the updater's integrity checks: incremental SHA-256 as lower-case hex,
 * hashing of a buffer or a streamed file built on it, strict base64, the '#'-joined text a release
 * signature covers, and Ed25519 verification with a raw public key. Hashing failures become
 * std::runtime_error and malformed base64 becomes std::invalid_argument. Signature checking
 * reports every failure as false instead of throwing.
 */
#include "core/updater/release_crypto.h"

#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>

namespace vantrell {
namespace {

// These deleters let unique_ptr free the OpenSSL key and context on every return path of
// ed25519Verify.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

// The context is set up for SHA-256 at construction, so update may be called right away. A null
// context or a failed init throws before the object exists.
Sha256::Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
}

void Sha256::update(std::string_view data) {
    if (EVP_DigestUpdate(ctx_.get(), data.data(), data.size()) != 1)
        throw std::runtime_error("SHA-256 failed");
}

// Each digest byte becomes two hex digits, high nibble first, so 0x3f gives "3f". SHA-256's 32
// bytes give the 64 characters that isSha256Hex expects.
std::string Sha256::hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), md, &len) != 1) throw std::runtime_error("SHA-256 failed");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string sha256Hex(std::string_view data) {
    Sha256 sha;
    sha.update(data);
    return sha.hex();
}

std::string sha256FileHex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("无法读取 " + file.string());
    Sha256 sha;
    std::vector<char> buf(std::size_t{64} * 1024);
    // read fails on the last partial block, yet gcount still holds its bytes, so the tail is
    // hashed before the loop stops. An empty file hashes nothing and yields the digest of empty
    // input.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
        sha.update({buf.data(), static_cast<std::size_t>(in.gcount())});
    // bad() tells a real read error apart from the eof and fail state that every file reaches at
    // its end.
    if (in.bad()) throw std::runtime_error("无法读取 " + file.string());
    return sha.hex();
}

std::string base64Encode(std::string_view data) {
    // The buffer holds 4 characters per started 3-byte group plus one for the NUL that
    // EVP_EncodeBlock writes. E.g. 5 bytes need 4*((5+2)/3)+1 = 9; the resize below keeps the
    // returned 8.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(data.data()),
                                  static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string base64Decode(std::string_view text) {
    static const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // These checks run before OpenSSL sees the text. The length must be a non-zero multiple of 4,
    // '=' may appear only in the last two positions, and nothing may follow an '='. "QQ==" passes,
    // while "Q=Q=" and "QQ=A" are refused; whitespace is outside the alphabet.
    if (text.empty() || text.size() % 4 != 0) throw std::invalid_argument("bad base64 length");
    std::size_t pad = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            if (i < text.size() - 2) throw std::invalid_argument("bad base64 padding");
            ++pad;
        } else if (pad > 0 || alphabet.find(c) == std::string_view::npos) {
            throw std::invalid_argument("bad base64 character");
        }
    }
    // The buffer allows 3 bytes per 4 characters. "QQ==" decodes to 3 bytes, and subtracting 2 pad
    // characters leaves 1.
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) throw std::invalid_argument("bad base64");
    // EVP_DecodeBlock keeps the zero bytes that padding stands for.
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::string signedText(std::string_view version, std::string_view archiveUrl,
                       std::string_view program, std::string_view sha256hex) {
    std::string s(version);
    for (const std::string_view field : {archiveUrl, program, sha256hex}) {
        s += '#';
        s += field;
    }
    return s;
}

bool ed25519Verify(std::string_view publicKey, std::string_view message,
                   std::string_view signature) {
    // Wrong lengths return false before any OpenSSL call: Ed25519 public keys are 32 bytes and
    // signatures 64.
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
        publicKey.size()));
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the digest arguments are null and the whole message
    // goes to one EVP_DigestVerify call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

}  // namespace vantrell
