// The simulator's own signing, as ./run uses it: started with a key of `sign-release keygen`,
// it serves a manifest that the monitor and the updater accept with the public half.
#include <string>

#include <gtest/gtest.h>

#include "core/updater/manifest.h"
#include "core/updater/release_verify.h"
#include "sim_fixture.h"
#include "support/updater_test_util.h"

namespace vantrell::sim {
namespace {

using vantrell::testing::commandOutput;
using vantrell::testing::shellQuote;
using vantrell::testing::TempDir;

// A publisher key pair made by the release tool: the "updatekey" value it prints.
std::string keygen(const std::string& dir) {
    const std::string tool = shellQuote(std::string(VANTRELL_BIN_DIR) + "/sign-release");
    return trimControl(commandOutput(tool + " keygen " + shellQuote(dir) + " 2>/dev/null"));
}

// The fixture's still world, with the demo key that ./run hands to the simulator.
class SimUpdateTest : public SimFixture {
  protected:
    void SetUp() override {
        updatekey = keygen((tmp.path() / "demo-key").string());
        ASSERT_EQ(updatekey.size(), 44u);
        ServerOptions o = stillOptions();
        o.updateKey = (tmp.path() / "demo-key" / "release-key.pem").string();
        server = std::make_unique<SimServer>(o);
        client = std::make_unique<httplib::Client>("127.0.0.1", server->start());
        client->set_read_timeout(5, 0);
    }

    std::string body(const std::string& target) {
        auto res = get(target);
        EXPECT_TRUE(res && res->status == 200) << target;
        return res ? res->body : std::string();
    }

    TempDir tmp;
    std::string updatekey;
};

TEST_F(SimUpdateTest, SignedManifestVerifiesWithThePublicHalfAndFollowsTheArchive) {
    const std::string base = server->baseUrl();
    Manifest m = splitManifest(body("/update/up.inf"));
    ASSERT_EQ(m.list.size(), 5u);
    EXPECT_EQ(m.archiveUrl(), base + "/update/update.zip");
    EXPECT_NO_THROW(verifyRelease(m, body("/update/update.zip"), updatekey, "0"));

    // Another version, program and archive: signed afresh over what is served.
    control("/sim/update?version=2.0.1&program=Vantrell");
    control("/sim/update/file?name=update.zip", "PK release 2.0.1");
    m = splitManifest(body("/update/up.inf"));
    EXPECT_EQ(m.version(), "2.0.1");
    EXPECT_NO_THROW(verifyRelease(m, "PK release 2.0.1", updatekey, "1"));

    // Any other key refuses it, and so does the hash of another archive.
    const std::string stranger = keygen((tmp.path() / "other-key").string());
    EXPECT_THROW(verifyManifest(m, stranger), VerifyError);
    EXPECT_THROW(verifyArchive(m, "PK release 2.0.2"), VerifyError);
}

}  // namespace
}  // namespace vantrell::sim
