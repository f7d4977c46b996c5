/*
 * Runs the built sign-release tool end to end and checks that its output is what the updater's own
 * code accepts. keygen prints a public key, and a second keygen into the same folder must fail.
 * sign turns an archive, a version, an address and a program name into one manifest line.
 * splitManifest must read that line as five fields, and verifyRelease must accept it only for the
 * same archive bytes and an installed version below the signed one.
 */
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/updater/manifest.h"
#include "core/updater/release_verify.h"
#include "support/updater_test_util.h"

namespace vantrell {
namespace {
using testing::shellQuote;
using testing::TempDir;
using testing::writeFile;

// Runs the command line through a shell and returns what it prints on standard output.
std::string output(const std::string& commandLine) { return testing::commandOutput(commandLine); }

// The tool's key and manifest line are what the updater accepts.
TEST(SignRelease, KeygenAndSignMakeAManifestTheUpdaterAccepts) {
    TempDir tmp;
    const std::string tool = shellQuote(std::string(VANTRELL_BIN_DIR) + "/sign-release");
    const std::string keyDir = (tmp.path() / "keys").string();
    std::string updatekey = output(tool + " keygen " + shellQuote(keyDir) + " 2>/dev/null");
    // The key is trimmed before its length is checked, and the size check stops the test before a
    // bad key reaches verifyRelease.
    updatekey = trimControl(updatekey);
    ASSERT_EQ(updatekey.size(), 44u);
    // An existing key is never overwritten.
    EXPECT_NE(std::system((tool + " keygen " + shellQuote(keyDir) + " 2>/dev/null").c_str()), 0);

    const std::string archive = "PK release 2";
    writeFile(tmp.path() / "r.zip", archive);
    const std::string line =
        output(tool + " sign " + shellQuote(keyDir + "/release-key.pem") + " 2 " +
               shellQuote((tmp.path() / "r.zip").string()) + " http://h/r.zip Vantrell");
    // The line signed here holds version, address, program, archive hash and signature, in the
    // order signedLine builds in the updater tests.
    const Manifest m = splitManifest(line);
    // Streaming the raw line shows what the tool printed when the field count is wrong.
    ASSERT_EQ(m.list.size(), 5u) << line;
    EXPECT_EQ(m.version(), "2");
    EXPECT_EQ(m.archiveUrl(), "http://h/r.zip");
    EXPECT_EQ(m.program(), "Vantrell");
    // The last argument is the installed version: release 2 over installed 1 is accepted.
    EXPECT_NO_THROW(verifyRelease(m, archive, updatekey, "1"));
    // One extra byte changes the archive hash, so the same manifest no longer matches.
    EXPECT_THROW(verifyRelease(m, archive + "x", updatekey, "1"), VerifyError);
    // An installed version equal to the signed one is refused, so a release must be strictly
    // newer.
    EXPECT_THROW(verifyRelease(m, archive, updatekey, "2"), VerifyError);
    // A field that would break the manifest line is refused.
    EXPECT_NE(std::system((tool + " sign " + shellQuote(keyDir + "/release-key.pem") + " " +
                           shellQuote("2\nupdatekey=x") + " " +
                           shellQuote((tmp.path() / "r.zip").string()) +
                           " http://h/r.zip Vantrell >/dev/null 2>&1")
                              .c_str()),
              0);
}

}  // namespace
}  // namespace vantrell
