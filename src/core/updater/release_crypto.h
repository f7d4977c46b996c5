#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// OpenSSL's own name.
typedef struct evp_md_ctx_st EVP_MD_CTX;  // NOLINT(readability-identifier-naming)

namespace vantrell {

// SHA-256 over data that comes in pieces.
class Sha256 {
  public:
    Sha256();
    void update(std::string_view data);
    // The digest of everything given, lower-case hex; the object is then spent.
    std::string hex();

  private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
};

// SHA-256 of the data, lower-case hex.
std::string sha256Hex(std::string_view data);

// SHA-256 of a file's content, lower-case hex. Throws std::runtime_error when it cannot be read.
std::string sha256FileHex(const std::filesystem::path& file);

// Standard base64 with padding.
std::string base64Encode(std::string_view data);
// Throws std::invalid_argument on any character outside the alphabet or a wrong length.
std::string base64Decode(std::string_view text);

// The text a release signature covers: manifest fields 0 to 3 as the manifest carries them,
// "version#archive address#program#sha256 hex". Everything that steers an update is signed.
std::string signedText(std::string_view version, std::string_view archiveUrl,
                       std::string_view program, std::string_view sha256hex);

// Ed25519 with a raw 32-byte public key; false for a wrong key length or a bad signature.
bool ed25519Verify(std::string_view publicKey, std::string_view message,
                   std::string_view signature);

}  // namespace vantrell
