#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vantrell::release {
class Signer;
}

namespace vantrell::sim {

// The update server's contents: the manifest "version#archive address#program", followed by
// "#sha256#signature" over the archive served as "update.zip" when a key is given, and the
// files under /update/. Files set through the control API come first, then the update folder,
// then a small generated release archive "update.zip".
class UpdateStore {
  public:
    // `keyFile`: the publisher's private key (PEM), empty for unsigned manifests. Throws
    // std::runtime_error when it cannot be read.
    UpdateStore(std::string version, std::string program, std::string dir,
                const std::string& keyFile = {});
    ~UpdateStore();

    // The manifest text, given the server's own address "http://host:port".
    std::string manifest(const std::string& baseUrl) const;
    void setVersion(const std::string& version);
    void setProgram(const std::string& program);
    // Serves text exactly as given instead of the built manifest; empty restores it.
    void setManifestOverride(const std::string& text);
    void setFile(const std::string& name, const std::string& bytes);
    std::optional<std::string> file(const std::string& name) const;

  private:
    mutable std::mutex mutex_;
    std::string version_;
    std::string program_;
    std::string dir_;
    std::string manifestOverride_;
    std::map<std::string, std::string> files_;
    std::unique_ptr<release::Signer> signer_;
};

// A ZIP archive of stored (uncompressed) entries: name -> contents.
std::string makeStoredZip(const std::map<std::string, std::string>& entries);

}  // namespace vantrell::sim
