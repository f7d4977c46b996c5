// sign-release keygen <dir>
//     Writes <dir>/release-key.pem (the private key, owner-only) and prints the public key in
//     base64, the value of [config] "updatekey".
// sign-release sign <privkey> <version> <zip> <url> <program>
//     Prints the manifest line "version#url#program#sha256hex#signature-base64", the signature
//     covering the first four fields.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include "app/cli/standard_options.h"
#include "core/updater/release_crypto.h"
#include "release_signer.h"

namespace {

// Deleter so a Pkey frees its key on every exit, thrown errors included.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Reads the whole file as bytes; the archive's hash depends on every byte.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An Ed25519 public key is 32 raw bytes; len is trimmed to what OpenSSL reports.
std::string rawPublicKey(EVP_PKEY* key) {
    std::string raw(32, '\0');
    size_t len = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &len) != 1)
        throw std::runtime_error("cannot read the public key");
    raw.resize(len);
    return raw;
}

int keygen(const std::string& dir) {
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) throw std::runtime_error("key generation failed");
    std::filesystem::create_directories(dir);
    const std::string path = (std::filesystem::path(dir) / "release-key.pem").string();
#ifndef _WIN32
    // Mask 077 makes the new file readable and writable by its owner only.
    const mode_t old = umask(077);  // the private key is for its owner alone
#endif
    // "x" fails when the file exists, so an existing key is never overwritten.
    FILE* f = std::fopen(path.c_str(), "wx");
#ifndef _WIN32
    // Restored before the check below, so a failed open leaves the mask as it was.
    umask(old);
#endif
    if (!f) throw std::runtime_error("cannot create " + path + " (does it exist already?)");
    const bool ok = PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    if (!ok) throw std::runtime_error("cannot write " + path);
    // The path goes to stderr and only the public key to stdout, so stdout can be captured as the
    // config value.
    std::cerr << "private key: " << path << "\n";
    std::cout << vantrell::base64Encode(rawPublicKey(key.get())) << "\n";
    return 0;
}

// A missing key or zip file, or a bad field, throws and ends in main's handler with status 1.
int sign(const std::string& keyFile, const std::string& version, const std::string& zip,
         const std::string& url, const std::string& program) {
    // No line end: a manifest is read to its last byte.
    std::cout << vantrell::release::Signer(keyFile).manifest(version, url, program, readFile(zip));
    return 0;
}

constexpr const char* kUsage =
    "usage: sign-release keygen <dir>\n"
    "       sign-release sign <privkey> <version> <zip> <url> <program>\n";

// Status 2 marks a wrong command line, apart from status 1 for a failed operation.
int usage() {
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version requests are answered before any command is parsed, and their status is
    // returned.
    if (const auto status = vantrell::answerHelpOrVersion(args, "sign-release", kUsage, std::cout))
        return *status;
    try {
        const std::string cmd = argc > 1 ? argv[1] : "";
        // Argument counts must match exactly; extra or missing arguments fall through to usage.
        if (cmd == "keygen" && argc == 3) return keygen(argv[2]);
        if (cmd == "sign" && argc == 7) return sign(argv[2], argv[3], argv[4], argv[5], argv[6]);
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "sign-release: " << e.what() << "\n";
        return 1;
    }
}
