#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/updater/manifest.h"

namespace vantrell {

// A release refused by verification; the text says why (shown to the user, logged).
class VerifyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Verification {
    Signed,      // signature and hash checked against "updatekey"
    HashOnly,    // no key configured; the manifest's hash matched
    Unverified,  // no key configured and no hash in the manifest
};

// Checks a downloaded archive against manifest fields 3 (SHA-256 hex) and 4 (Ed25519
// signature, base64, of field 0 + "#" + field 3). With `updatekey` (base64 public key) set, a
// missing or wrong signature or hash refuses the archive; without it, a present hash is still
// checked. Throws VerifyError.
Verification verifyRelease(const Manifest& manifest, std::string_view archive,
                           std::string_view updatekey);

}  // namespace vantrell
