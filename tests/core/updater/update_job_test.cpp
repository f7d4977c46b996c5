#include "core/updater/update_job.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/net/http_client.h"
#include "core/settings/settings_store.h"
#include "core/updater/release_crypto.h"
#include "core/updater/update_check.h"
#include "core/updater/update_log.h"
#include "support/loopback_server.h"
#include "support/updater_test_util.h"

namespace vantrell {
namespace {

constexpr auto kFiveSeconds = Timeouts::both(std::chrono::seconds(5));
namespace fs = std::filesystem;
using testing::readFile;
using testing::run;
using testing::shellQuote;
using testing::snapshot;
using testing::TempDir;
using testing::TestKey;
using testing::writeFile;

bool waitFor(const fs::path& p) {
    for (int i = 0; i < 500 && !fs::exists(p); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(p);
}

// An installation at version 1 and an update server for release 2, whose program (field 2)
// is a script that writes a marker file beside itself.
class UpdateJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install = tmp.path() / "install";
        writeFile(install / "Vantrell", "old program");
        writeFile(install / "sound" / "a.wav", "old sound");
        writeFile(install / "update", "the updater itself");

        const fs::path src = tmp.path() / "release";
        writeFile(src / "Vantrell", "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n");
        fs::permissions(src / "Vantrell", fs::perms::owner_exec, fs::perm_options::add);
        writeFile(src / "sound" / "a.wav", "new sound");
        run("cd " + shellQuote(src.string()) + " && zip -q -r " +
            shellQuote((tmp.path() / "r.zip").string()) + " .");
        archive = readFile(tmp.path() / "r.zip");

        auto& s = server.server();
        s.Get("/update/up.inf", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(manifest, "text/plain");
        });
        s.Get("/release/r.zip", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++downloads;
            accept = req.get_header_value("Accept");
            userAgent = req.get_header_value("User-Agent");
            res.set_content(archive, "application/zip");
        });
        server.start();
    }

    void configure(const std::string& updatekey) {
        std::string ini = "[config]\r\nversion=1\r\nupdateurl=" + server.url("/update/up.inf") +
                          "\r\nipyujing=泰安\r\n";
        if (!updatekey.empty()) ini += "updatekey=" + updatekey + "\r\n";
        writeFile(install / "config.ini", ini);
    }

    std::string signedManifest(const TestKey& signer, const std::string& program = "Vantrell") {
        const std::string hash = sha256Hex(archive);
        return "2# " + server.url("/release/r.zip") + "\r\n#" + program + "#" + hash + "#" +
               signer.sign(signedText("2", hash));
    }

    void setManifest(std::string m) {
        std::lock_guard lock(mutex);
        manifest = std::move(m);
    }

    UpdateJobOptions options() const {
        UpdateJobOptions o;
        o.installDir = install;
        o.manifest = Timeouts::both(std::chrono::milliseconds(5000));
        return o;
    }

    std::string version() const { return SettingsStore(install / "config.ini").get("version"); }

    TempDir tmp;
    fs::path install;
    TestKey key;
    std::string archive;
    testing::LoopbackServer server;
    std::mutex mutex;
    std::string manifest;
    int downloads = 0;
    std::string accept, userAgent;
};

TEST_F(UpdateJobTest, NewSignedVersionIsInstalledRecordedAndStarted) {
    configure(key.publicB64());
    setManifest(signedManifest(key));
    std::vector<std::int64_t> begins;
    bool ended = false;
    UpdateJobHooks hooks;
    hooks.workBegin = [&](std::int64_t t) { begins.push_back(t); };
    hooks.workEnd = [&] { ended = true; };

    const UpdateResult r = UpdateJob(options(), hooks).run();

    ASSERT_EQ(r.outcome, UpdateOutcome::Updated) << r.reason;
    EXPECT_EQ(version(), "2");
    EXPECT_EQ(SettingsStore(install / "config.ini").get("ipyujing"), "泰安");
    EXPECT_EQ(readFile(updateFolder(install) / "update.zip"), archive);
    EXPECT_EQ(readFile(install / "sound" / "a.wav"), "new sound");
    ASSERT_TRUE(waitFor(install / "marker"));  // the new program ran
    EXPECT_EQ(readFile(install / "marker"), "started\n");
    EXPECT_EQ(accept, UpdateJob::kAccept);
    EXPECT_EQ(userAgent, UpdateJob::kUserAgent);
    EXPECT_EQ(begins, std::vector<std::int64_t>{static_cast<std::int64_t>(archive.size())});
    EXPECT_TRUE(ended);
}

TEST_F(UpdateJobTest, RefusedReleasesLeaveTheInstallationAsItWas) {
    const TestKey stranger;
    const std::string hash = sha256Hex(archive);
    const struct {
        const char* name;
        std::string updatekey;
        std::string manifest;
        const char* logged;
    } cases[] = {
        {"signed by another key", key.publicB64(), signedManifest(stranger), "签名无效"},
        {"no signature", key.publicB64(), "2#" + server.url("/release/r.zip") + "#Vantrell#" + hash,
         "缺少"},
        {"hash of another archive, no key", "",
         "2#" + server.url("/release/r.zip") + "#Vantrell#" + sha256Hex("other"), "校验值不符"},
        {"program outside the folder", key.publicB64(), signedManifest(key, "../Vantrell"),
         "启动程序名无效"},
        {"incomplete manifest", "", "2#" + server.url("/release/r.zip"), "不完整"},
        {"empty manifest", "", "", "为空"},
        {"archive missing", "", "2#" + server.url("/release/none.zip") + "#Vantrell", "404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.updatekey);
        setManifest(c.manifest);
        fs::remove_all(updateFolder(install));
        const auto before = snapshot(install);
        bool started = false;
        UpdateJobHooks hooks;
        hooks.startProgram = [&](const fs::path&) { started = true; };

        const UpdateResult r = UpdateJob(options(), hooks).run();

        EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
        EXPECT_NE(r.reason.find(c.logged), std::string::npos) << r.reason;
        EXPECT_EQ(snapshot(install, updateFolderName()), before);
        EXPECT_FALSE(fs::exists(updateFolder(install) / "update.zip"));
        EXPECT_FALSE(started);
        EXPECT_NE(readFile(updateLogPath(install)).find(c.logged), std::string::npos);
    }
}

TEST_F(UpdateJobTest, SameVersionOnlyStartsTheProgram) {
    configure("");
    setManifest("1#" + server.url("/release/r.zip") + "#Vantrell");
    fs::path started;
    UpdateJobHooks hooks;
    hooks.startProgram = [&](const fs::path& p) { started = p; };
    const auto before = snapshot(install);

    EXPECT_EQ(UpdateJob(options(), hooks).run().outcome, UpdateOutcome::Current);
    EXPECT_EQ(started, install / "Vantrell");
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(snapshot(install), before);
}

TEST_F(UpdateJobTest, UnsignedReleaseWithoutKeyIsInstalledAndLoggedAsUnverified) {
    configure("");
    setManifest("2#" + server.url("/release/r.zip") + "#Vantrell");
    UpdateJobHooks hooks;
    hooks.startProgram = [](const fs::path&) {};
    EXPECT_EQ(UpdateJob(options(), hooks).run().outcome, UpdateOutcome::Updated);
    EXPECT_EQ(version(), "2");
    EXPECT_NE(readFile(updateLogPath(install)).find("未经校验"), std::string::npos);
}

TEST_F(UpdateJobTest, MonitorCheckDecidesFromFieldZeroAndCompleteness) {
    const struct {
        const char* manifest;
        bool start;
        bool logged;
    } cases[] = {
        {"1#u#Vantrell", false, false},
        {"2#u#Vantrell", true, false},
        {"1 #u#Vantrell", true, false},
        {"", false, false},
        {"1", false, false},
        {"2#u", false, true},
        {"2", false, true},
    };
    configure("");
    const SettingsStore settings(install / "config.ini");
    for (const auto& c : cases) {
        setManifest(c.manifest);
        const UpdateDecision d = checkForUpdate(settings, kFiveSeconds);
        EXPECT_EQ(d.startUpdater, c.start) << c.manifest;
        EXPECT_EQ(!d.logLine.empty(), c.logged) << c.manifest;
    }
}

TEST(UpdateCheck, UnreachableOrRedirectedManifestThrows) {
    testing::LoopbackServer server;
    server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/update/up.inf");
    });
    server.server().Get("/update/up.inf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("2#u#p", "text/plain");
    });
    server.start();
    TempDir tmp;
    const int port = server.port();
    for (const std::string& url : {server.url("/moved"), server.url("/missing")}) {
        writeFile(tmp.path() / "config.ini", "[config]\nupdateurl=" + url + "\n");
        EXPECT_THROW(checkForUpdate(SettingsStore(tmp.path() / "config.ini"), kFiveSeconds),
                     HttpError)
            << url;
    }
    server.stop();
    writeFile(tmp.path() / "config.ini",
              "[config]\nupdateurl=http://127.0.0.1:" + std::to_string(port) + "/up.inf\n");
    EXPECT_THROW(checkForUpdate(SettingsStore(tmp.path() / "config.ini"), kFiveSeconds), HttpError);
}

}  // namespace
}  // namespace vantrell
