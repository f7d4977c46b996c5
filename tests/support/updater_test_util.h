#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace vantrell::testing {

// Every entry under root: relative path -> "file:<bytes>", "dir" or "link:<target>", with the
// permission bits of files. Used to show that a folder is byte for byte unchanged.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root,
                                            const std::string& skipTop = {});

// Places the release `zip` into `dest` through `staging` in a process of its own, which ends on
// the spot before `step` of file `file`, as a crash or a power cut would: no destructor, no
// clean-up. The release's program is "Vantrell", its version "2". True when it ended there;
// false when the placement finished or failed first.
bool placementCrashes(const std::filesystem::path& zip, const std::filesystem::path& dest,
                      const std::filesystem::path& staging, int step, std::size_t file);

// Runs a command line of the test's own making; throws when it fails.
void run(const std::string& commandLine);

// Runs a command line of the test's own making; its standard output (empty when it fails).
std::string commandOutput(const std::string& commandLine);

// Single-quoted for /bin/sh.
std::string shellQuote(const std::string& s);

// A fresh Ed25519 key pair, as a publisher would hold it.
class TestKey {
  public:
    TestKey();
    // The raw public key in base64: the "updatekey" value.
    const std::string& publicB64() const { return public_; }
    // Signature of the message, base64.
    std::string sign(const std::string& message) const;

  private:
    std::shared_ptr<EVP_PKEY> key_;
    std::string public_;
};

}  // namespace vantrell::testing
