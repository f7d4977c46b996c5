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

// Why no update runs when no publisher key is known.
inline constexpr const char* kUpdatesOffText = "未设置升级公钥(updatekey),自动升级已关闭";

// The publisher's key to check releases with: [config] "updatekey" when set, otherwise the key
// built in (empty when the build has none: updates are then off).
std::string effectiveUpdateKey(std::string_view configured);

// The key built into this program, empty when none.
std::string builtInUpdateKey();

// Checks the manifest before anything is fetched or handed over: all five fields, no control
// character in any of them (a line end after the last field is allowed), an http:// or
// https:// archive address, a plain program name, a 64-digit SHA-256 and a valid Ed25519
// signature (field 4, base64) by `updatekey` over fields 0 to 3. An empty key refuses every
// manifest. Throws VerifyError.
void verifyManifest(const Manifest& manifest, std::string_view updatekey);

// Whether the manifest names the installed version (compared as dotted numbers: "2" is "2.0").
// False when either is not a dotted number.
bool namesInstalledVersion(const Manifest& manifest, std::string_view installedVersion);

// Refuses (VerifyError) a release whose version is not newer than the installed one, or
// either version is not a dotted number. An empty installed version counts as "0".
void verifyNewer(const Manifest& manifest, std::string_view installedVersion);

// The downloaded archive against the manifest's SHA-256 (field 3). Throws VerifyError.
void verifyArchive(const Manifest& manifest, std::string_view archive);

// All three checks.
void verifyRelease(const Manifest& manifest, std::string_view archive, std::string_view updatekey,
                   std::string_view installedVersion);

}  // namespace vantrell
