/*
 * Exercises the updater's checks from the bottom up: the base64 and SHA-256 helpers, then dotted
 * version ordering, then a table of signed and tampered manifests, then the newer-version and
 * archive-hash checks, and last how the update key is chosen. Each manifest case goes through
 * splitManifest and then verifyManifest with a base64 public key. A refusal is matched by a
 * fragment of the VerifyError message, not the whole text, so the wording around that fragment may
 * change without breaking the table.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/updater/manifest.h"
#include "core/updater/release_crypto.h"
#include "core/updater/release_verify.h"
#include "support/updater_test_util.h"

namespace vantrell {
namespace {

using testing::TestKey;

TEST(ReleaseCrypto, Base64RoundTripAndRefusals) {
    // The lengths 1, 2 and 3 cover each amount of padding, and the last input holds a NUL and a
    // high byte, which the explicit length 3 keeps inside the string.
    for (const std::string& s :
         {std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff\x10", 3)})
        EXPECT_EQ(base64Decode(base64Encode(s)), s);
    // Refused: empty input, a length not a multiple of four, padding inside the text, a character
    // outside the alphabet, padding followed by more data, and a trailing newline, which the
    // decoder does not skip.
    for (const char* bad : {"", "abc", "ab=c", "a*bc", "ab==ab==", "YWJj\n"})
        EXPECT_THROW(base64Decode(bad), std::invalid_argument) << bad;
    // The digest is compared as 64 lower-case hex characters.
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ReleaseVerify, VersionsCompareAsDottedNumbers) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"2", "1", 1},  {"1", "2", -1}, {"1.10", "1.9", 1}, {"2", "2.0", 0},
        {"02", "2", 0}, {"10", "9", 1}, {"1.0.1", "1", 1},  {"99999999999999999999", "1", 1},
    };
    // Parts compare as numbers: "1.10" beats "1.9" since 10 > 9, a missing part counts as zero so
    // "2" equals "2.0", leading zeros are ignored, and a twenty-digit part must still compare as
    // larger rather than fail on its size.
    for (const auto& c : cases) EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
    // The installed side "1" is valid, so each throw here comes from the malformed first argument.
    for (const char* bad : {"", "1.", ".1", "1..2", "v2", "2 ", "2\n", "-1", "1.a"})
        EXPECT_THROW(compareVersions(bad, "1"), std::invalid_argument) << bad;
}

// Every field that steers an update is covered by the signature; a manifest the check lets
// through carries nothing but a plain version, an http(s) address and a plain program.
TEST(ReleaseVerify, ManifestTable) {
    const TestKey publisher;
    const TestKey other;
    const std::string archive = "PK\x03\x04 release two";
    const std::string hash = sha256Hex(archive);
    const std::string url = "http://h/a.zip";
    // Builds the five '#'-separated fields, version, address, program, hash and signature, with
    // the signature taken over signedText of the first four.
    const auto line = [&](const std::string& version, const std::string& u, const std::string& prog,
                          const TestKey& key) {
        return version + "#" + u + "#" + prog + "#" + hash + "#" +
               key.sign(signedText(version, u, prog, hash));
    };
    const std::string good = line("2", url, "Vantrell", publisher);
    // Replaces the first occurrence of a in a copy; applied to good it changes one field after
    // signing while keeping the old signature.
    const auto swap = [&](std::string from, const std::string& a, const std::string& b) {
        return from.replace(from.find(a), a.size(), b);
    };

    const struct {
        const char* name;
        std::string manifest;
        std::string key;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"correct", good, publisher.publicB64(), nullptr},
        {"correct, line end after the signature", good + "\r\n", publisher.publicB64(), nullptr},
        {"https address", line("2", "https://h/a.zip", "Vantrell", publisher),
         publisher.publicB64(), nullptr},
        {"no key: updates off", good, "", "自动升级已关闭"},
        {"bad updatekey", good, "not-base64!", "格式错误"},
        {"unsigned", "2#" + url + "#Vantrell#" + hash, publisher.publicB64(), "缺少"},
        {"three fields", "2#" + url + "#Vantrell", publisher.publicB64(), "缺少"},
        {"signed by another key", line("2", url, "Vantrell", other), publisher.publicB64(),
         "签名无效"},
        {"wrong key configured", good, other.publicB64(), "签名无效"},
        {"version changed after signing", "3" + good.substr(1), publisher.publicB64(), "签名无效"},
        {"address swapped after signing", swap(good, url, "http://evil/a.zip"),
         publisher.publicB64(), "签名无效"},
        {"program swapped after signing", swap(good, "#Vantrell#", "#update#"),
         publisher.publicB64(), "签名无效"},
        {"hash swapped after signing", swap(good, hash, sha256Hex("other")), publisher.publicB64(),
         "签名无效"},
        {"bad base64 signature", good.substr(0, good.size() - 3), publisher.publicB64(),
         "签名格式错误"},
        {"file address, signed", line("2", "file:///etc/passwd", "Vantrell", publisher),
         publisher.publicB64(), "http://"},
        {"gopher address, signed", line("2", "gopher://h/a.zip", "Vantrell", publisher),
         publisher.publicB64(), "http://"},
        {"CR/LF in the version, signed", line("2\r\nupdatekey=x", url, "Vantrell", publisher),
         publisher.publicB64(), "控制字符"},
        {"tab in the address, signed", line("2", url + "\t", "Vantrell", publisher),
         publisher.publicB64(), "控制字符"},
        {"program outside the folder, signed", line("2", url, "../Vantrell", publisher),
         publisher.publicB64(), "启动程序名无效"},
        {"upper-case hash", swap(good, hash, "A" + hash.substr(1)), publisher.publicB64(),
         "格式错误"},
        {"sixth field", good + "#x", publisher.publicB64(), "字段过多"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // splitManifest runs outside the try, so a manifest it threw on would fail the test as an
        // uncaught exception rather than count as a refusal.
        const Manifest m = splitManifest(c.manifest);
        if (!c.refusal) {
            EXPECT_NO_THROW(verifyManifest(m, c.key));
            continue;
        }
        try {
            verifyManifest(m, c.key);
            // Reached only when verifyManifest returned; an exception of a type other than
            // VerifyError escapes the catch and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const VerifyError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
}

TEST(ReleaseVerify, OnlyNewerVersionsAndTheSignedArchivePass) {
    // Only the version and hash matter to verifyNewer and verifyArchive here; the other fields are
    // placeholders.
    const Manifest m = splitManifest("1.10#u#p#" + sha256Hex("zip") + "#s");
    EXPECT_NO_THROW(verifyNewer(m, "1.9"));
    // An empty installed version counts as older than any release.
    EXPECT_NO_THROW(verifyNewer(m, ""));
    // Equal versions, including "1.10.0" against "1.10", an older release and an unparsable
    // installed version are all refused, so junk blocks the update instead of letting it through.
    for (const char* installed : {"1.10", "1.10.0", "2", "junk"})
        EXPECT_THROW(verifyNewer(m, installed), VerifyError) << installed;
    EXPECT_NO_THROW(verifyArchive(m, "zip"));
    // One extra byte changes the digest, so the archive bytes must match the manifest hash
    // exactly.
    EXPECT_THROW(verifyArchive(m, "zip "), VerifyError);
}

TEST(ReleaseVerify, ConfiguredKeyOverridesTheBuiltInOne) {
    // The configured key is trimmed of spaces and line ends; an empty one falls back to
    // builtInUpdateKey.
    EXPECT_EQ(effectiveUpdateKey(" abc= \r\n"), "abc=");
    EXPECT_EQ(effectiveUpdateKey(""), builtInUpdateKey());
}

}  // namespace
}  // namespace vantrell
