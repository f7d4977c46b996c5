/*
 * Helpers for updater tests: a recursive snapshot of a folder for comparing trees, a run of the
 * crash-injecting placement helper as a child process, shell command runners, quoting for /bin/sh,
 * and an Ed25519 key that signs through OpenSSL. The snapshot reads file contents with readFile,
 * and TestKey encodes both its public key and its signatures with base64Encode.
 */
#include "support/updater_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/updater/release_crypto.h"

namespace vantrell::testing {
namespace fs = std::filesystem;

// Entries at skipTop or below it are left out, and disable_recursion_pending keeps the iterator
// out of a skipped folder. Example: with skipTop "staging", the entries "staging" and "staging/a"
// are dropped, while "staging2" is kept because the prefix test includes the slash.
std::map<std::string, std::string> snapshot(const fs::path& root, const std::string& skipTop) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (!skipTop.empty() && (rel == skipTop || rel.rfind(skipTop + "/", 0) == 0)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        // Links are tested first, so a link to a folder is recorded as a link and not walked. The
        // permission value is the int of std::filesystem::perms, so mode 0644 shows as 420.
        if (it->is_symlink())
            out[rel] = "link:" + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[rel] = "dir";
        else
            out[rel] = "file:" + std::to_string(static_cast<int>(it->status().permissions())) +
                       ":" + readFile(it->path());
    }
    return out;
}

bool placementCrashes(const fs::path& zip, const fs::path& dest, const fs::path& staging, int step,
                      std::size_t file) {
    // argv[0] is the crasher program's path, fixed at build time by VANTRELL_PLACEMENT_CRASHER;
    // step and file are passed as decimal text.
    const std::string args[] = {
        VANTRELL_PLACEMENT_CRASHER, zip.string(),         dest.string(),
        staging.string(),           std::to_string(step), std::to_string(file)};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn is given the full path and does not search PATH; the child inherits this
    // process's environment.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
    // Only a normal exit with status 0 gives true; any signal or nonzero exit gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run(const std::string& commandLine) {
    // A shell that cannot start and a command with a nonzero exit both give a nonzero result, and
    // both throw.
    if (std::system(commandLine.c_str()) != 0)
        throw std::runtime_error("command failed: " + commandLine);
}

std::string commandOutput(const std::string& commandLine) {
    // pclose is the deleter, so the pipe is closed on return. If popen fails, p is null, the loop
    // never runs and the output is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(commandLine.c_str(), "r"), pclose);
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p.get())) out += buf;
    return out;
}

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    // Each single quote becomes '\'' : the quoted run is closed, an escaped quote is emitted and
    // the run is reopened. Example: it's becomes 'it'\''s'.
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A raw Ed25519 public key is 32 bytes, so the buffer is sized for it before the base64 encoding.
TestKey::TestKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
    std::string raw(32, '\0');
    size_t len = raw.size();
    EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &len);
    public_ = base64Encode(raw);
}

std::string TestKey::sign(const std::string& message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signatures are 64 bytes. The message is signed in one call with no digest type
    // given, which is how OpenSSL takes Ed25519.
    std::string sig(64, '\0');
    size_t len = sig.size();
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    return base64Encode(sig);
}

}  // namespace vantrell::testing
