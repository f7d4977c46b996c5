#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace vantrell::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& data);

// Every entry under root: relative path -> "file:<bytes>", "dir" or "link:<target>", with the
// permission bits of files. Used to show that a folder is byte for byte unchanged.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root,
                                            const std::string& skipTop = {});

// Runs a command line of the test's own making; throws when it fails.
void run(const std::string& commandLine);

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
