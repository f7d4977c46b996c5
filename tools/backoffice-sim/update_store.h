#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vantrell::sim {

// The update server's contents: the manifest "version#archive address#program" and the files
// under /update/. Files set through the control API come first, then the update folder, then a
// small generated release archive "update.zip".
class UpdateStore {
  public:
    UpdateStore(std::string version, std::string program, std::string dir);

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
};

// A ZIP archive of stored (uncompressed) entries: name -> contents.
std::string makeStoredZip(const std::map<std::string, std::string>& entries);

}  // namespace vantrell::sim
