#pragma once

#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace vantrell::release {

// The publisher's Ed25519 private key, read from a PEM file written by `sign-release keygen`.
class Signer {
  public:
    // Throws std::runtime_error when the file cannot be read or holds no Ed25519 key.
    explicit Signer(const std::string& pemFile);

    // The manifest line "version#url#program#sha256hex#signature" for the archive's bytes,
    // signed over its first four fields; no line end. Throws std::runtime_error for a field
    // holding "#" or a control character.
    std::string manifest(const std::string& version, const std::string& url,
                         const std::string& program, const std::string& archive) const;

  private:
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace vantrell::release
