#pragma once

#include <string>
#include <string_view>

namespace vantrell {

// SHA-256 of the data, lower-case hex.
std::string sha256Hex(std::string_view data);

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
