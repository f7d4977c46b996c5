/*
 * Loads an Ed25519 private key from a PEM file once, then turns release fields and archive bytes
 * into a signed manifest line. manifest rejects unsafe field characters, hashes the archive, signs
 * the text signedText builds, and appends the base64 signature.
 */
#include "release_signer.h"

#include <cstdio>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "core/updater/release_crypto.h"

namespace vantrell::release {

Signer::Signer(const std::string& pemFile) {
    FILE* f = std::fopen(pemFile.c_str(), "r");
    if (!f) throw std::runtime_error("cannot read " + pemFile);
    // The file is closed whether or not a key was read; key_ frees its key with EVP_PKEY_free.
    key_.reset(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::fclose(f);
    if (!key_ || EVP_PKEY_get_id(key_.get()) != EVP_PKEY_ED25519)
        throw std::runtime_error("not an Ed25519 private key: " + pemFile);
}

std::string Signer::manifest(const std::string& version, const std::string& url,
                             const std::string& program, const std::string& archive) const {
    // '#' would shift the fields apart; control characters, newline and DEL (127) among them, are
    // refused too.
    for (const auto& field : {version, url, program})
        for (const char c : field)
            if (c == '#' || static_cast<unsigned char>(c) < 32 || c == 127)
                throw std::runtime_error("a field may not contain '#' or a control character: " +
                                         field);
    const std::string hash = sha256Hex(archive);
    const std::string message = signedText(version, url, program, hash);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string sig(64, '\0');
    size_t len = sig.size();
    // Ed25519 signs the message itself, so no digest is named and the one-shot EVP_DigestSign is
    // used.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        throw std::runtime_error("signing failed");
    // len receives the signature's real length, 64 bytes for Ed25519.
    sig.resize(len);
    return message + "#" + base64Encode(sig);
}

}  // namespace vantrell::release
