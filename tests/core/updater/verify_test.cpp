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
    for (const std::string& s :
         {std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff\x10", 3)})
        EXPECT_EQ(base64Decode(base64Encode(s)), s);
    for (const char* bad : {"", "abc", "ab=c", "a*bc", "ab==ab==", "YWJj\n"})
        EXPECT_THROW(base64Decode(bad), std::invalid_argument) << bad;
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ReleaseVerify, Table) {
    const TestKey publisher;
    const TestKey other;
    const std::string archive = "PK\x03\x04 release two";
    const std::string hash = sha256Hex(archive);
    const std::string goodSig = publisher.sign(signedText("2", hash));
    const std::string head = "2#http://h/a.zip#Vantrell#";
    std::string flipped = archive;
    flipped[5] ^= 1;

    const struct {
        const char* name;
        std::string manifest;
        std::string archive;
        std::string key;
        std::optional<Verification> result;  // none: refused
    } cases[] = {
        {"correct", head + hash + "#" + goodSig, archive, publisher.publicB64(),
         Verification::Signed},
        {"correct, line end after the signature", head + hash + "#" + goodSig + "\r\n", archive,
         publisher.publicB64(), Verification::Signed},
        {"no signature", head + hash, archive, publisher.publicB64(), std::nullopt},
        {"no hash and no signature", "2#http://h/a.zip#Vantrell", archive, publisher.publicB64(),
         std::nullopt},
        {"bad base64", head + hash + "#" + goodSig.substr(1), archive, publisher.publicB64(),
         std::nullopt},
        {"wrong key", head + hash + "#" + goodSig, archive, other.publicB64(), std::nullopt},
        {"signed by another key", head + hash + "#" + other.sign(signedText("2", hash)), archive,
         publisher.publicB64(), std::nullopt},
        {"byte flipped in the archive", head + hash + "#" + goodSig, flipped, publisher.publicB64(),
         std::nullopt},
        {"byte flipped in the manifest's version", "3" + head.substr(1) + hash + "#" + goodSig,
         archive, publisher.publicB64(), std::nullopt},
        {"signature over another archive",
         head + sha256Hex(flipped) + "#" + publisher.sign(signedText("2", sha256Hex(flipped))),
         archive, publisher.publicB64(), std::nullopt},
        {"bad updatekey", head + hash + "#" + goodSig, archive, "not-base64!", std::nullopt},
        {"no key, hash matches", head + hash, archive, "", Verification::HashOnly},
        {"no key, hash differs", head + hash, flipped, "", std::nullopt},
        {"no key, no hash", "2#http://h/a.zip#Vantrell", archive, "", Verification::Unverified},
    };
    for (const auto& c : cases) {
        const Manifest m = splitManifest(c.manifest);
        if (c.result) {
            EXPECT_EQ(verifyRelease(m, c.archive, c.key), *c.result) << c.name;
        } else {
            EXPECT_THROW(verifyRelease(m, c.archive, c.key), VerifyError) << c.name;
        }
    }
}

}  // namespace
}  // namespace vantrell
