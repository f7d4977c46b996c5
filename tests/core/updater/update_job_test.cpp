/*
 * Drives UpdateJob, checkForUpdate and folderWritable against a loopback HTTP server and a real
 * installation folder. The UpdateJobTest fixture builds an installation at version 1 and zips a
 * release 2 whose program writes a marker beside itself. It serves the manifest text, which the
 * test thread swaps between cases under the mutex, and the archive, counting downloads and keeping
 * the request headers. Two endpoints never finish until `released` is set. Each test writes
 * config.ini with configure, sets a manifest signed by the fixture key and runs the job with hooks
 * that record or suppress the program start. It then compares snapshots of the installation taken
 * before and after.
 */
#include "core/updater/update_job.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/net/http_client.h"
#include "core/settings/settings_store.h"
#include "core/updater/folder_probe.h"
#include "core/updater/installed_version.h"
#include "core/updater/manifest.h"
#include "core/updater/placement.h"
#include "core/updater/release_crypto.h"
#include "core/updater/safe_extract.h"
#include "core/updater/update_check.h"
#include "core/updater/update_lock.h"
#include "core/updater/update_log.h"
#include "support/loopback_server.h"
#include "support/updater_test_util.h"

namespace vantrell {
namespace {

// Time-outs for checkForUpdate calls; a loopback server answers well inside them.
constexpr auto kFiveSeconds = Timeouts::both(std::chrono::seconds(5));
namespace fs = std::filesystem;
using testing::readFile;
using testing::run;
using testing::shellQuote;
using testing::snapshot;
using testing::TempDir;
using testing::TestKey;
using testing::writeFile;

// The started program's shell creates the marker before it writes the line: wait for the line.
bool waitFor(const fs::path& p) {
    // The final call after the loop lets a file written during the last sleep still count.
    const auto written = [&] { return fs::exists(p) && fs::file_size(p) > 0; };
    // At most 500 polls of 10 ms, so a program that never starts fails the wait after about five
    // seconds.
    for (int i = 0; i < 500 && !written(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return written();
}

// An installation at version 1 and an update server for release 2, whose program (field 2)
// is a script that writes a marker file beside itself.
class UpdateJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Sets `install` first, since configure, options and version all read it.
        makeInstall("install");

        const fs::path src = tmp.path() / "release";
        // Because the marker goes beside the script, its presence in `install` proves the
        // installed copy ran, not the one in `release`.
        writeFile(src / "Vantrell", "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n");
        // Added before zipping, so the archive carries an executable mode for the program.
        fs::permissions(src / "Vantrell", fs::perms::owner_exec, fs::perm_options::add);
        writeFile(src / "sound" / "a.wav", "new sound");
        // zip runs from inside the release folder, so entries are named "Vantrell" and
        // "sound/a.wav" rather than carrying the temporary path.
        run("cd " + shellQuote(src.string()) + " && zip -q -r " +
            shellQuote((tmp.path() / "r.zip").string()) + " .");
        // These exact bytes are served at /release/r.zip and hashed by signedManifest; tests that
        // rebuild the archive reassign this before signing.
        archive = readFile(tmp.path() / "r.zip");

        auto& s = server.server();
        // Locks because server threads read `manifest` while setManifest writes it on the test
        // thread.
        s.Get("/update/up.inf", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(manifest, "text/plain");
        });
        s.Get("/release/r.zip", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // downloads stays 0 in the tests that must fetch no archive.
            ++downloads;
            accept = req.get_header_value("Accept");
            userAgent = req.get_header_value("User-Agent");
            res.set_content(archive, "application/zip");
        });
        // Answers with the headers, then never a byte: ends only when the test does.
        s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // The provider blocks on its first call until `released`, then returns false, which
            // ends the response without a body.
            res.set_chunked_content_provider(
                "application/zip", [this](std::size_t, httplib::DataSink&) {
                    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return false;
                });
        });
        // One byte every 20 ms, for ever: never idle long enough for the read time-out.
        s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/zip", [this](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    // Stops once `released` is set or the write fails because the client has gone,
                    // for example after an abort or a time-out.
                    return !released && sink.write("P", 1);
                });
        });
        // Started only after every route is registered, so no request reaches a missing handler.
        server.start();
    }

    // Lets the blocking providers on server threads return before the fixture's members, the
    // server among them, are destroyed.
    void TearDown() override { released = true; }

    // A fresh installation folder of the old release; `install` names it from now on.
    void makeInstall(const std::string& name) {
        // Reassigning `install` lets a loop give each case a fresh folder under the same temporary
        // directory.
        install = tmp.path() / name;
        writeFile(install / "Vantrell", "old program");
        writeFile(install / "sound" / "a.wav", "old sound");
        writeFile(install / "update", "the updater itself");
    }

    void configure(const std::string& updatekey) {
        // CR/LF line endings and a non-ASCII value let the install test check that the job's
        // rewrite of config.ini keeps other keys intact.
        std::string ini = "[config]\r\nversion=1\r\nupdateurl=" + server.url("/update/up.inf") +
                          "\r\nipyujing=泰安\r\n";
        // An empty key leaves the updatekey line out altogether, which is how the tests turn
        // updates off.
        if (!updatekey.empty()) ini += "updatekey=" + updatekey + "\r\n";
        writeFile(install / "config.ini", ini);
    }

    // A manifest line signed by `signer` over its first four fields.
    std::string signedLine(const TestKey& signer, const std::string& version,
                           const std::string& url, const std::string& program,
                           const std::string& hash) const {
        // The signature covers signedText of the first four fields, so changing any of them after
        // signing must fail verification.
        return version + "#" + url + "#" + program + "#" + hash + "#" +
               signer.sign(signedText(version, url, program, hash));
    }
    std::string signedManifest(const TestKey& signer, const std::string& program = "Vantrell",
                               const std::string& path = "/release/r.zip") {
        // Version "2" is newer than the fixture's installed 1, and the hash is taken from
        // `archive` at the time of the call.
        return signedLine(signer, "2", server.url(path), program, sha256Hex(archive));
    }

    void setManifest(std::string m) {
        std::lock_guard lock(mutex);
        manifest = std::move(m);
    }

    // Only the manifest time-outs are set; download time-outs, size limits and hooks keep their
    // defaults unless a test overrides them.
    UpdateJobOptions options() const {
        UpdateJobOptions o;
        o.installDir = install;
        o.manifest = Timeouts::both(std::chrono::milliseconds(5000));
        return o;
    }

    // Reads config.ini afresh on each call, so it sees what the job has just written.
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
    // Atomic because server threads poll it while TearDown sets it on the test thread.
    std::atomic<bool> released{false};
};

TEST_F(UpdateJobTest, NewSignedVersionIsInstalledRecordedAndStarted) {
    configure(key.publicB64());
    setManifest(signedManifest(key));
    // Exactly one workBegin call is expected, and its argument is the archive's byte count.
    std::vector<std::int64_t> begins;
    bool ended = false;
    UpdateJobHooks hooks;
    hooks.workBegin = [&](std::int64_t t) { begins.push_back(t); };
    hooks.workEnd = [&] { ended = true; };

    // startProgram is not hooked, so the real start runs the new script and the marker check below
    // can pass.
    const UpdateResult r = UpdateJob(options(), hooks).run();

    ASSERT_EQ(r.outcome, UpdateOutcome::Updated) << r.reason;
    EXPECT_EQ(version(), "2");
    // The unrelated key written by configure survives the job's update of "version".
    EXPECT_EQ(SettingsStore(install / "config.ini").get("ipyujing"), "泰安");
    // After a successful update the downloaded archive stays in the updater's folder as
    // update.zip.
    EXPECT_EQ(readFile(updateFolder(install) / "update.zip"), archive);
    EXPECT_EQ(readFile(install / "sound" / "a.wav"), "new sound");
    ASSERT_TRUE(waitFor(install / "marker"));  // the new program ran
    EXPECT_EQ(readFile(install / "marker"), "started\n");
    EXPECT_EQ(accept, UpdateJob::kAccept);
    EXPECT_EQ(userAgent, UpdateJob::kUserAgent);
    EXPECT_EQ(begins, std::vector<std::int64_t>{static_cast<std::int64_t>(archive.size())});
    EXPECT_TRUE(ended);
}

// Hostile and broken releases: each is refused and leaves the installation byte for byte as
// it was, "version" included, with the reason in update.log and nothing started.
TEST_F(UpdateJobTest, HostileReleasesLeaveTheInstallationAsItWas) {
    const TestKey stranger;
    const std::string hash = sha256Hex(archive);
    const std::string url = server.url("/release/r.zip");
    const std::string good = signedManifest(key);
    // Replaces the first occurrence of `a` in a copy of the manifest, after it was signed.
    const auto swap = [](std::string from, const std::string& a, const std::string& b) {
        return from.replace(from.find(a), a.size(), b);
    };
    const struct {
        const char* name;
        std::string updatekey;
        std::string manifest;
        const char* logged;
        // A 512 MiB default cap; the oversize case lowers it to 100 bytes, far below the archive's
        // size.
        std::uint64_t maxBytes = 512ull * 1024 * 1024;
    } cases[] = {
        {"no key anywhere: updates off", "", good, "自动升级已关闭"},
        {"unsigned", key.publicB64(), "2#" + url + "#Vantrell#" + hash, "缺少"},
        {"unsigned, three fields", key.publicB64(), "2#" + url + "#Vantrell", "缺少"},
        {"signed by another key", key.publicB64(), signedManifest(stranger), "签名无效"},
        {"address swapped after signing", key.publicB64(),
         swap(good, url, server.url("/release/none.zip")), "签名无效"},
        {"program swapped after signing", key.publicB64(), swap(good, "#Vantrell#", "#update#"),
         "签名无效"},
        {"older version", key.publicB64(), signedLine(key, "0.9", url, "Vantrell", hash), "不比"},
        {"file address", key.publicB64(),
         signedLine(key, "2", "file://" + (tmp.path() / "r.zip").string(), "Vantrell", hash),
         "http://"},
        {"CR/LF version", key.publicB64(),
         signedLine(key, "2\r\nupdatekey=x", url, "Vantrell", hash), "控制字符"},
        {"program outside the folder", key.publicB64(), signedManifest(key, "../Vantrell"),
         "启动程序名无效"},
        {"oversize archive", key.publicB64(), good, "larger than", 100},
        {"archive missing", key.publicB64(), signedManifest(key, "Vantrell", "/release/none.zip"),
         "404"},
        {"incomplete manifest", key.publicB64(), "2#" + url, "不完整"},
        {"empty manifest", key.publicB64(), "", "为空"},
    };
    // Every case uses the same installation, which is valid only because each failure must leave
    // it unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.updatekey);
        setManifest(c.manifest);
        // Removing the updater's folder first means an update.zip from an earlier case cannot
        // satisfy or spoil the checks below.
        fs::remove_all(updateFolder(install));
        const auto before = snapshot(install);
        bool started = false;
        UpdateJobHooks hooks;
        hooks.startProgram = [&](const fs::path&) { started = true; };
        UpdateJobOptions o = options();
        // Every case sets the size cap, so the default applies to all rows but the oversize one.
        o.limits.maxTotalBytes = c.maxBytes;

        const UpdateResult r = UpdateJob(o, hooks).run();

        EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
        EXPECT_NE(r.reason.find(c.logged), std::string::npos) << r.reason;
        // The update folder is left out of the snapshot, since the failure writes update.log
        // there.
        EXPECT_EQ(snapshot(install, updateFolderName()), before);
        EXPECT_FALSE(fs::exists(updateFolder(install) / "update.zip"));
        EXPECT_FALSE(started);
        // The same text as the returned reason must also reach update.log.
        EXPECT_NE(readFile(updateLogPath(install)).find(c.logged), std::string::npos);
    }
}

// A trickling archive server is cut off by the whole-transfer limit, a silent one by the idle
// time-out; neither changes the installation.
TEST_F(UpdateJobTest, SlowArchiveServersAreCutOff) {
    // /trickle sends a byte every 20 ms and so never stays idle for 300 ms; only the 600 ms total
    // limit stops it. /hang sends nothing after its headers, so the idle limit ends it first.
    for (const char* path : {"/trickle", "/hang"}) {
        SCOPED_TRACE(path);
        configure(key.publicB64());
        setManifest(signedManifest(key, "Vantrell", path));
        // Both paths share one installation, which is valid because neither may change it.
        const auto before = snapshot(install, updateFolderName());
        UpdateJobOptions o = options();
        o.download.idle = std::chrono::milliseconds(300);
        o.download.total = std::chrono::milliseconds(600);
        bool started = false;
        UpdateJobHooks hooks;
        hooks.startProgram = [&](const fs::path&) { started = true; };

        const UpdateResult r = UpdateJob(o, hooks).run();

        EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
        EXPECT_NE(r.reason.find("timed out"), std::string::npos) << r.reason;
        EXPECT_EQ(snapshot(install, updateFolderName()), before);
        EXPECT_EQ(version(), "1");
        EXPECT_FALSE(started);
    }
}

// Closing the updater ends the manifest request and the archive download at once, whether
// the server is silent or trickling (each well before any time-out of the transfer).
TEST_F(UpdateJobTest, AbortEndsManifestAndArchiveTransfers) {
    const struct {
        const char* name;
        std::string updateurl;
        std::string manifest;
    } cases[] = {
        {"manifest, silent server", server.url("/hang"), ""},
        {"manifest, trickling server", server.url("/trickle"), ""},
        {"archive, silent server", server.url("/update/up.inf"),
         signedManifest(key, "Vantrell", "/hang")},
        {"archive, trickling server", server.url("/update/up.inf"),
         signedManifest(key, "Vantrell", "/trickle")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written directly with plain "\n" endings; in the manifest cases updateurl points
        // straight at a stalling endpoint.
        writeFile(install / "config.ini", "[config]\nversion=1\nupdateurl=" + c.updateurl +
                                              "\nupdatekey=" + key.publicB64() + "\n");
        setManifest(c.manifest);
        std::atomic<bool> abort{false};
        UpdateJobOptions o = options();
        // A minute for the manifest, so only the abort can end that transfer within the five
        // seconds checked below.
        o.manifest = Timeouts::both(std::chrono::seconds(60));
        std::atomic<bool> done{false};
        UpdateResult r;
        std::thread job([&] {
            // The third argument is the abort flag the job watches while it transfers.
            r = UpdateJob(o, {}, &abort).run();
            done = true;
        });
        // 200 ms lets the job reach the stalled transfer; `done` still false shows it is blocked
        // there.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(done);
        const auto closed = std::chrono::steady_clock::now();
        abort = true;
        // Joined before `r` is read, since the job thread writes it.
        job.join();
        // Far below the minute of the time-outs: the close did it.
        EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(5));
        EXPECT_EQ(r.outcome, UpdateOutcome::Aborted) << r.reason;
        EXPECT_EQ(version(), "1");
    }
}

// A failure after some of the files are in place puts every one of them back.
TEST_F(UpdateJobTest, FailurePartWayThroughTheInstallRestoresEveryFile) {
    // A release of several files, some replacing old ones, some new, one in a new folder.
    const fs::path src = tmp.path() / "release4";
    // Five files in all, so failing with 0, 2 or 4 placed cuts the install before the first, in
    // the middle and before the last.
    writeFile(src / "Vantrell", "#!/bin/sh\n");
    writeFile(src / "sound" / "a.wav", "new sound");
    writeFile(src / "sound" / "b.wav", "another new sound");
    writeFile(src / "docs" / "new" / "c.txt", "new doc");
    writeFile(src / "update", "new updater");
    run("cd " + shellQuote(src.string()) + " && zip -q -r " +
        shellQuote((tmp.path() / "r4.zip").string()) + " .");
    // Reassigned before signedManifest runs, so the signed hash is that of r4.zip.
    archive = readFile(tmp.path() / "r4.zip");
    for (const std::size_t failAt : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
        SCOPED_TRACE(failAt);
        configure(key.publicB64());
        setManifest(signedManifest(key));
        const auto before = snapshot(install, updateFolderName());
        UpdateJobOptions o = options();
        // Called before each placement step with the number of files placed so far; throwing
        // stands for a write failing part way.
        o.beforeStep = [failAt](PlacementStep step, std::size_t placed) {
            if (step == PlacementStep::Place && placed == failAt)
                throw std::runtime_error("disk full (test)");
        };
        bool started = false;
        UpdateJobHooks hooks;
        hooks.startProgram = [&](const fs::path&) { started = true; };

        const UpdateResult r = UpdateJob(o, hooks).run();

        EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
        EXPECT_NE(r.reason.find("disk full (test)"), std::string::npos) << r.reason;
        EXPECT_EQ(snapshot(install, updateFolderName()), before);
        EXPECT_EQ(version(), "1");
        EXPECT_FALSE(started);
        // Nothing of the attempt is left in the updater's folder but the archive, log and lock.
        for (const auto& e : fs::directory_iterator(updateFolder(install))) {
            const auto name = e.path().filename();
            EXPECT_TRUE(name == "update.zip" || name == "update.log" || name == "update.lock")
                << e.path();
        }
    }
}

// Started again after a crash during an update's placement, the updater first settles it: a
// placement with its intent on the disk is finished, one cut short before that leaves only a
// staging folder, which goes. Then the update goes on from the installed version.
TEST_F(UpdateJobTest, UpdaterStartSettlesAPlacementCutShort) {
    const struct {
        const char* name;
        PlacementStep step;
        std::size_t file;
        UpdateOutcome outcome;
        const char* logged;  // nullptr: nothing settled
    } cases[] = {
        {"cut before its intent", PlacementStep::WriteIntent, 0, UpdateOutcome::Updated, nullptr},
        {"cut part-way", PlacementStep::Place, 1, UpdateOutcome::Current, "上次中断的升级已完成"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so the first case's finished update does not hide the second's.
        makeInstall("cut" + std::to_string(++row));
        configure(key.publicB64());
        setManifest(signedManifest(key));
        // The staging name below is made inside the updater's folder, so the folder must exist
        // first.
        fs::create_directories(updateFolder(install));
        // Leaves the installation as a placement of r.zip stopped at the given step and file index
        // would, and must report that the crash happened.
        ASSERT_TRUE(testing::placementCrashes(tmp.path() / "r.zip", install,
                                              uniqueTempName(updateFolder(install) / "extract"),
                                              static_cast<int>(c.step), c.file));
        fs::path started;
        UpdateJobHooks hooks;
        hooks.startProgram = [&](const fs::path& p) { started = p; };

        const UpdateResult r = UpdateJob(options(), hooks).run();

        // Cut before its intent, nothing is settled and the job installs release 2 itself. Cut
        // part-way, settling finishes release 2, so the same manifest then finds nothing newer.
        EXPECT_EQ(r.outcome, c.outcome) << r.reason;
        EXPECT_EQ(readFile(install / "sound" / "a.wav"), "new sound");
        // Either way the installation ends at release 2, recorded in installed-version with a
        // trailing newline.
        EXPECT_EQ(readFile(install / "installed-version"), "2\n");
        EXPECT_EQ(version(), "2");
        // Both outcomes end with the installed program started.
        EXPECT_EQ(started, install / "Vantrell");
        const std::string log =
            fs::exists(updateLogPath(install)) ? readFile(updateLogPath(install)) : "";
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
        for (const auto& e : fs::directory_iterator(updateFolder(install))) {
            const auto name = e.path().filename();
            EXPECT_TRUE(name == "update.zip" || name == "update.log" || name == "update.lock")
                << e.path();
        }
    }
}

// A package manager keeps this installation up to date: the updater refuses at once and
// writes nothing, not even its folder or log.
TEST_F(UpdateJobTest, PackageManagedInstallationIsRefused) {
    configure(key.publicB64());
    setManifest(signedManifest(key));
    // The marker file alone makes the installation package-managed for the job.
    writeFile(install / "package-managed", "dpkg\n");
    // The whole folder is snapshotted, with no update folder left out, so even creating that
    // folder would fail the comparison.
    const auto before = snapshot(install);
    bool started = false;
    UpdateJobHooks hooks;
    hooks.startProgram = [&](const fs::path&) { started = true; };

    const UpdateResult r = UpdateJob(options(), hooks).run();

    EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
    // The reason must equal the fixed text exactly, not merely contain it.
    EXPECT_EQ(r.reason, kPackageManagedText);
    EXPECT_EQ(snapshot(install), before);
    // Refused before any network fetch of the archive.
    EXPECT_EQ(downloads, 0);
    EXPECT_FALSE(started);
}

// An archive made without Unix modes (as on Windows): the program to start and every file
// that was executable before stay executable, so the new version starts.
TEST_F(UpdateJobTest, ReleaseWithoutUnixModesInstallsAndStarts) {
    // tool.sh was executable before the update and Vantrell was not, so the checks below show the
    // modes come from the job, not the archive.
    writeFile(install / "tool.sh", "old tool");
    fs::permissions(install / "tool.sh", fs::perms::owner_all);
    fs::permissions(install / "Vantrell", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path script = tmp.path() / "dos_zip.py";
    // The script writes the three entries with attributes it sets itself, not with modes taken
    // from files on disk.
    writeFile(script,
              "import sys, zipfile\n"
              "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
              "start = '#!/bin/sh\\necho started > \"$(dirname \"$0\")/marker\"\\n'\n"
              "for name, data in [('Vantrell', start), ('tool.sh', 'new tool'),"
              " ('notes.txt', 'plain')]:\n"
              "    i = zipfile.ZipInfo(name)\n"
              "    i.create_system = 0\n"
              "    i.external_attr = 0x20\n"
              "    z.writestr(i, data)\n"
              "z.close()\n");
    const fs::path zip = tmp.path() / "dos.zip";
    run("python3 " + shellQuote(script.string()) + " " + shellQuote(zip.string()));
    archive = readFile(zip);
    configure(key.publicB64());
    setManifest(signedManifest(key));

    // Empty hooks, so the new script really runs and writes its marker.
    const UpdateResult r = UpdateJob(options(), {}).run();  // the real program start

    ASSERT_EQ(r.outcome, UpdateOutcome::Updated) << r.reason;
    const auto exec = [](const fs::path& p) {
        return (fs::status(p).permissions() & fs::perms::owner_exec) != fs::perms::none;
    };
    EXPECT_TRUE(exec(install / "Vantrell"));
    EXPECT_TRUE(exec(install / "tool.sh"));
    // notes.txt is new and is not the program, so it gets no execute bit.
    EXPECT_FALSE(exec(install / "notes.txt"));
    EXPECT_EQ(readFile(install / "tool.sh"), "new tool");
    ASSERT_TRUE(waitFor(install / "marker"));
    EXPECT_EQ(version(), "2");
}

// A second updater on the same installation says so and changes nothing.
TEST_F(UpdateJobTest, OneUpdaterAtATime) {
    configure(key.publicB64());
    setManifest(signedManifest(key));
    fs::create_directories(updateFolder(install));
    const auto before = snapshot(install, updateFolderName());
    UpdateJobHooks hooks;
    // A no-op start keeps the program from running.
    hooks.startProgram = [](const fs::path&) {};
    {
        // Held only inside this block; once it is released at the brace, the second run below may
        // update.
        const UpdateLock first(updateFolder(install));
        const UpdateResult r = UpdateJob(options(), hooks).run();
        EXPECT_EQ(r.outcome, UpdateOutcome::Failed);
        EXPECT_NE(r.reason.find("另一个升级程序正在运行"), std::string::npos) << r.reason;
        EXPECT_EQ(snapshot(install, updateFolderName()), before);
    }
    EXPECT_EQ(UpdateJob(options(), hooks).run().outcome, UpdateOutcome::Updated);
}

TEST_F(UpdateJobTest, SameVersionOnlyStartsTheProgram) {
    configure(key.publicB64());
    // Version "1" equals the installed one, so nothing is downloaded or placed.
    setManifest(signedLine(key, "1", server.url("/release/r.zip"), "Vantrell", sha256Hex(archive)));
    fs::path started;
    UpdateJobHooks hooks;
    hooks.startProgram = [&](const fs::path& p) { started = p; };
    const auto before = snapshot(install, updateFolderName());

    // Current still starts the installed program.
    EXPECT_EQ(UpdateJob(options(), hooks).run().outcome, UpdateOutcome::Current);
    EXPECT_EQ(started, install / "Vantrell");
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(snapshot(install, updateFolderName()), before);
}

// The monitor hands over only a signed manifest of a newer version; anything else is one line
// in its log page, and without a key nothing is even fetched.
TEST_F(UpdateJobTest, MonitorCheckHandsOverOnlyAVerifiedNewerRelease) {
    const TestKey stranger;
    const std::string url = server.url("/release/r.zip");
    const std::string hash = sha256Hex(archive);
    const struct {
        const char* name;
        std::string updatekey;
        std::string manifest;
        bool start;
        const char* logged;  // nullptr: nothing logged
    } cases[] = {
        {"newer, signed", key.publicB64(), signedLine(key, "2", url, "Vantrell", hash), true,
         nullptr},
        {"same version", key.publicB64(), signedLine(key, "1", url, "Vantrell", hash), false,
         nullptr},
        {"empty", key.publicB64(), "", false, nullptr},
        {"no key", "", signedLine(key, "2", url, "Vantrell", hash), false, "自动升级已关闭"},
        {"incomplete", key.publicB64(), "2#u", false, "不完整"},
        {"unsigned", key.publicB64(), "2#" + url + "#Vantrell", false, "缺少"},
        {"other key", key.publicB64(), signedLine(stranger, "2", url, "Vantrell", hash), false,
         "签名无效"},
        {"older", key.publicB64(), signedLine(key, "0.5", url, "Vantrell", hash), false, "不比"},
        {"version with a blank", key.publicB64(), signedLine(key, "1 ", url, "Vantrell", hash),
         false, "版本号无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.updatekey);
        setManifest(c.manifest);
        const SettingsStore settings(install / "config.ini");
        // The options give the installation folder and the five-second time-outs; the decision
        // says whether to start the updater and what line to log.
        const UpdateDecision d = checkForUpdate(settings, {install, kFiveSeconds});
        EXPECT_EQ(d.startUpdater, c.start);
        if (c.logged)
            EXPECT_NE(d.logLine.find(c.logged), std::string::npos) << d.logLine;
        else
            EXPECT_EQ(d.logLine, "");
    }
}

// The installed version is the higher of the running program's own version and the version
// the updater recorded in the installation; config.ini's "version" plays no part. A release
// not newer than it is refused by the monitor's check and by the updater alike.
TEST_F(UpdateJobTest, InstalledVersionIsTheFloorOfEveryUpdate) {
    // Installed maps to Updated, Current to Current and Refused to Failed for the job.
    enum Expect { Installed, Current, Refused };
    const struct {
        const char* name;
        const char* builtIn;
        const char* recorded;  // nullptr: no record
        const char* config;    // config.ini's "version"; nullptr: none
        const char* offered;
        Expect expect;
    } cases[] = {
        {"fresh install of 1.3, older 1.2 offered", "1.3", nullptr, nullptr, "1.2", Refused},
        {"config.ini says 1, program is 1.3", "1.3", nullptr, "1", "1.2", Refused},
        {"record above the program", "1.0", "1.3", "1", "1.2", Refused},
        {"record below the program", "1.3", "1.1", "1", "1.2", Refused},
        {"damaged record", "1.3", "garbage", "1", "1.2", Refused},
        {"offered the recorded version", "1.0", "1.2", "1", "1.2", Current},
        {"offered the built-in version", "1.2", nullptr, "1", "1.2.0", Current},
        {"newer than both", "1.2", "1.3", "1", "1.4", Installed},
        {"newer than the program, no record", "1.3", nullptr, nullptr, "1.4", Installed},
        {"config.ini's higher version is not read", "1.0", nullptr, "9", "2", Installed},
    };
    const std::string url = server.url("/release/r.zip");
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeInstall("floor" + std::to_string(++row));
        // Written with a trailing newline, in the same form as the record the updater writes.
        if (c.recorded) writeFile(install / "installed-version", std::string(c.recorded) + "\n");
        std::string ini = "[config]\nupdateurl=" + server.url("/update/up.inf") +
                          "\nupdatekey=" + key.publicB64() + "\n";
        // Without this line config.ini has no "version" at all, which the floor must not need.
        if (c.config) ini += std::string("version=") + c.config + "\n";
        writeFile(install / "config.ini", ini);
        setManifest(signedLine(key, c.offered, url, "Vantrell", sha256Hex(archive)));

        UpdateCheckOptions check{install, kFiveSeconds};
        check.builtInVersion = c.builtIn;
        const UpdateDecision d = checkForUpdate(SettingsStore(install / "config.ini"), check);
        // The monitor hands over only when the job would install.
        EXPECT_EQ(d.startUpdater, c.expect == Installed) << d.logLine;
        if (c.expect == Refused) {
            EXPECT_NE(d.logLine.find("不比"), std::string::npos) << d.logLine;
        }

        UpdateJobOptions o = options();
        // The job gets the same built-in version as the check, so both judge against one floor.
        o.builtInVersion = c.builtIn;
        UpdateJobHooks hooks;
        hooks.startProgram = [](const fs::path&) {};
        const UpdateResult r = UpdateJob(o, hooks).run();
        const UpdateOutcome want = c.expect == Installed ? UpdateOutcome::Updated
                                   : c.expect == Current ? UpdateOutcome::Current
                                                         : UpdateOutcome::Failed;
        EXPECT_EQ(r.outcome, want) << r.reason;
        EXPECT_EQ(readFile(install / "sound" / "a.wav"),
                  c.expect == Installed ? "new sound" : "old sound");
        if (c.expect == Installed) {
            EXPECT_EQ(readFile(install / "installed-version"), std::string(c.offered) + "\n");
            EXPECT_EQ(version(), c.offered);
            // Installed once: the same release is now the installed one.
            EXPECT_EQ(UpdateJob(options(), hooks).run().outcome, UpdateOutcome::Current);
        }
    }
}

// The floor built into the programs is the project's version.
TEST(InstalledVersion, BuiltInIsTheProjectVersion) {
    EXPECT_EQ(builtInVersion(), VANTRELL_PROJECT_VERSION);
    TempDir tmp;
    // An empty folder has no record, so the installed version falls back to the built-in one.
    EXPECT_EQ(installedVersion(tmp.path()), VANTRELL_PROJECT_VERSION);
}

// A newer release for an installation folder the updater cannot write: the monitor says so in
// one line and keeps running instead of handing over (and ending at every start).
TEST_F(UpdateJobTest, MonitorCheckKeepsRunningWhenTheFolderCannotBeWritten) {
    // A regular file, so a folder path beneath it can never be created.
    writeFile(tmp.path() / "a-file", "not a folder");
    const struct {
        const char* name;
        // An empty function means the wrapper below calls the real folderWritable.
        std::function<bool(const fs::path&)> probe;  // empty: the real one
        fs::path installDir;
        bool start;
    } cases[] = {
        {"writable folder", {}, install, true},
        {"probe says read-only", [](const fs::path&) { return false; }, install, false},
        {"folder inside a regular file", {}, tmp.path() / "a-file" / "install", false},
        {"read-only file system", {}, "/sys", false},
    };
    configure(key.publicB64());
    setManifest(signedManifest(key));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateCheckOptions o{c.installDir, kFiveSeconds};
        std::vector<fs::path> probed;
        // Records every folder probed; each case must probe its installation folder exactly once.
        o.folderWritable = [&](const fs::path& dir) {
            probed.push_back(dir);
            return c.probe ? c.probe(dir) : folderWritable(dir);
        };
        const UpdateDecision d = checkForUpdate(SettingsStore(install / "config.ini"), o);
        EXPECT_EQ(d.startUpdater, c.start);
        // The exact line logged when a newer release is found but cannot be placed.
        EXPECT_EQ(d.logLine, c.start ? "" : "有新版本,但程序目录不可写");
        EXPECT_EQ(probed, std::vector<fs::path>{c.installDir});
    }
}

// The probe makes a file and removes it again: it sees what the permission bits do not (a
// read-only file system, root), and leaves nothing behind.
TEST(FolderProbe, SeesWhetherAFileCanBeMade) {
    TempDir tmp;
    writeFile(tmp.path() / "a-file", "not a folder");
    const struct {
        const char* name;
        fs::path dir;
        bool writable;
    } cases[] = {
        {"writable folder", tmp.path(), true},
        {"missing folder", tmp.path() / "missing", false},
        {"a regular file", tmp.path() / "a-file", false},
        {"folder inside a regular file", tmp.path() / "a-file" / "install", false},
        {"read-only file system", "/sys", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folderWritable(c.dir), c.writable);
    }
    // After every probe only a-file remains, so each probe removed the file it made.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(UpdateCheck, UnreachableRedirectedOrOversizeManifestThrows) {
    testing::LoopbackServer server;
    // A redirect answer; the check must throw instead of following it.
    server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/update/up.inf");
    });
    server.server().Get("/update/up.inf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("2#u#p", "text/plain");
    });
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
        // One byte over kManifestMaxBytes.
        res.set_content(std::string(kManifestMaxBytes + 1, 'x'), "text/plain");
    });
    server.start();
    TempDir tmp;
    // The port is read while the server runs, so after stop() the address points at a port nothing
    // answers on.
    const int port = server.port();
    const TestKey key;
    // Redirect, 404, oversize body and a non-HTTP address: each must end in HttpError, not in a
    // decision.
    for (const std::string& url : {server.url("/moved"), server.url("/missing"), server.url("/big"),
                                   std::string("file:///etc/hostname")}) {
        writeFile(tmp.path() / "config.ini",
                  "[config]\nupdateurl=" + url + "\nupdatekey=" + key.publicB64() + "\n");
        EXPECT_THROW(
            checkForUpdate(SettingsStore(tmp.path() / "config.ini"), {tmp.path(), kFiveSeconds}),
            HttpError)
            << url;
    }
    server.stop();
    writeFile(tmp.path() / "config.ini",
              "[config]\nupdateurl=http://127.0.0.1:" + std::to_string(port) +
                  "/up.inf\nupdatekey=" + key.publicB64() + "\n");
    EXPECT_THROW(
        checkForUpdate(SettingsStore(tmp.path() / "config.ini"), {tmp.path(), kFiveSeconds}),
        HttpError);
}

}  // namespace
}  // namespace vantrell
