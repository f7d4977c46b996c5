// The update from version 1 to 2 against the simulator's update server, with the real programs
// in a real installation folder: the monitor's check starts `update`, which downloads, verifies
// and extracts the signed release, records "version=2" and starts the program the manifest
// names (a marker script of the release). A release that fails verification changes nothing.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include "core/settings/settings_store.h"
#include "e2e/window/e2e_support.h"
#include "support/updater_test_util.h"

using namespace vantrell;
namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

namespace {

const std::string kMarker =
    "#!/bin/sh\n"
    "# Stands for the new monitor: notes that the updater started it.\n"
    "cd \"$(dirname \"$0\")\" && echo started > started.txt\n";

QString binary(const char* name) { return QStringLiteral(VANTRELL_BIN_DIR "/") + name; }

// Runs a program of the build to its end; its standard output.
std::string runTool(const QString& program, const QStringList& args, const QString& cwd = {}) {
    QProcess p;
    if (!cwd.isEmpty()) p.setWorkingDirectory(cwd);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((program + " failed: ").toStdString() +
                                 p.readAllStandardError().toStdString());
    return p.readAllStandardOutput().toStdString();
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Processes running the given executable (the updater the monitor started on its own).
std::vector<pid_t> processesOf(const fs::path& exe) {
    std::vector<pid_t> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        const auto target = fs::read_symlink(e.path() / "exe", ec);
        if (!ec && target == exe) out.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return out;
}

// Every entry of an installation but the updater's folder, byte for byte. The two programs,
// linked from the build, must still be those very files (reading them would take seconds).
std::map<std::string, std::string> installState(const fs::path& dir) {
    std::map<std::string, std::string> state;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string rel = fs::relative(it->path(), dir).generic_string();
        if (rel == "updates") {
            it.disable_recursion_pending();
        } else if (rel == "Vantrell" || rel == "update") {
            state[rel] = fs::equivalent(it->path(), binary(rel.c_str()).toStdString())
                             ? "the build's"
                             : "replaced";
        } else if (it->is_symlink()) {
            state[rel] = "link:" + fs::read_symlink(it->path()).string();
        } else {
            state[rel] = it->is_directory()
                             ? std::string("dir")
                             : std::to_string(static_cast<int>(it->status().permissions())) + ":" +
                                   readFile(it->path());
        }
    }
    return state;
}

bool waitUntil(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

}  // namespace

class UpdateE2E : public QObject {
    Q_OBJECT

  private:
    // A fresh installation of version 1: both programs, config.ini and a file the release
    // replaces.
    fs::path makeInstall(const std::string& name) {
        const fs::path dir = tmp_.path() / name;
        fs::create_directories(dir);
        // Linked, not copied: the programs are large debug builds, and the updater replaces
        // files by renaming new ones into place, never by writing into them.
        for (const char* program : {"Vantrell", "update"})
            fs::create_hard_link(binary(program).toStdString(), dir / program);
        writeFile(dir / "config.ini", "[config]\nversion=1\nupdateurl=http://" + sim_->host() +
                                          "/update/up.inf\nupdatekey=" + publicKey_ +
                                          "\n[web]\ncjrl=http://" + sim_->host() + "/calendar/\n");
        writeFile(dir / "readme.txt", "version 1\n");
        return dir;
    }
    // The programs' environment: a runtime folder of their own, apart from the session's.
    static QProcessEnvironment environment(const fs::path& dir) {
        const fs::path run = dir.parent_path() / (dir.filename().string() + "-run");
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(run.string()));
        return env;
    }
    void serve(const std::string& manifest, const std::string& archive) {
        sim_->post("/sim/update/file?name=update.zip", archive, "application/zip");
        sim_->post("/sim/update/manifest", manifest, "text/plain");
    }
    std::string sign(const fs::path& key) {
        return trimmed(runTool(binary("sign-release"),
                               {"sign", QString::fromStdString(key.string()), "2",
                                QString::fromStdString((tmp_.path() / "release.zip").string()),
                                QString::fromStdString(archiveUrl()), "marker.sh"}));
    }
    std::string archiveUrl() const { return "http://" + sim_->host() + "/update/update.zip"; }

    std::unique_ptr<e2e::Sim> sim_;
    testing::TempDir tmp_;
    std::string publicKey_;
    std::string archive_;
    std::string manifest_;

  private slots:
    void initTestCase() {
        sim::ServerOptions o;
        o.churn = sim::Churn::Off;
        o.customers = 5;
        sim_ = std::make_unique<e2e::Sim>(o);

        publicKey_ =
            trimmed(runTool(binary("sign-release"),
                            {"keygen", QString::fromStdString((tmp_.path() / "keys").string())}));
        QVERIFY(!publicKey_.empty());

        // The release, zipped by Info-ZIP so that the script keeps its execute permission.
        const fs::path stage = tmp_.path() / "stage";
        writeFile(stage / "marker.sh", kMarker);
        fs::permissions(stage / "marker.sh",
                        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
        writeFile(stage / "readme.txt", "version 2\n");
        runTool("zip", {"-q", "-X", "../release.zip", "marker.sh", "readme.txt"},
                QString::fromStdString(stage.string()));
        archive_ = readFile(tmp_.path() / "release.zip");
        manifest_ = sign(tmp_.path() / "keys" / "release-key.pem");
        QVERIFY(manifest_.rfind("2#" + archiveUrl() + "#marker.sh#", 0) == 0);
    }

    void monitorStartsUpdaterWhichInstallsVersion2() {
        serve(manifest_, archive_);
        sim_->post("/sim/requests/clear", "{}");
        const fs::path dir = makeInstall("good");

        // The output goes to a file, not a pipe: the updater the monitor starts inherits it
        // and would die of a broken pipe once the monitor has ended.
        const QString output = QString::fromStdString((tmp_.path() / "monitor.out").string());
        QProcess monitor;
        monitor.setStandardOutputFile(output);
        monitor.setStandardErrorFile(output, QIODevice::Append);
        monitor.setProcessEnvironment(environment(dir));
        monitor.setWorkingDirectory(QString::fromStdString(dir.string()));
        monitor.start(QString::fromStdString((dir / "Vantrell").string()), {});
        // The check finds version 2, starts the updater and ends the monitor.
        QVERIFY(monitor.waitForFinished(40000));
        QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(monitor.exitCode(), 0);

        const bool started = waitUntil([&] { return fs::exists(dir / "started.txt"); }, 30000);
        const fs::path log = dir / "updates" / "update.log";
        QVERIFY2(started, (readFile(output.toStdString()) + "\nupdate.log: " +
                           (fs::exists(log) ? readFile(log) : std::string("none")))
                              .c_str());
        QVERIFY(waitUntil([&] { return processesOf(dir / "update").empty(); }, 10000));

        SettingsStore settings(dir / "config.ini");
        QCOMPARE(settings.get("version"), std::string("2"));
        QCOMPARE(settings.get("updatekey"), publicKey_);
        QCOMPARE(readFile(dir / "readme.txt"), std::string("version 2\n"));
        QCOMPARE(readFile(dir / "updates" / "update.zip"), archive_);
        QVERIFY(fs::exists(dir / "Vantrell"));
        QVERIFY(fs::exists(dir / "update"));
        QVERIFY(!fs::exists(dir / "updates" / "extract.tmp"));

        // The monitor and the updater each read the manifest; the archive came once.
        const auto manifests = sim_->getJson("/sim/requests?path=/update/up.inf");
        const auto archives = sim_->getJson("/sim/requests?path=/update/update.zip");
        QCOMPARE(manifests.size(), std::size_t{2});
        QCOMPARE(archives.size(), std::size_t{1});
    }

    void refusedReleaseChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("signed with another key") << "otherkey"
                                                 << "签名无效";
        QTest::newRow("one byte of the archive changed") << "flipped"
                                                         << "升级文件校验值不符";
        QTest::newRow("no signature") << "unsigned"
                                      << "升级清单缺少校验值或签名";
    }

    void refusedReleaseChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        std::string manifest = manifest_;
        std::string archive = archive_;
        if (kind == "otherkey") {
            const fs::path keys = tmp_.path() / "otherkeys";
            if (!fs::exists(keys))
                runTool(binary("sign-release"), {"keygen", QString::fromStdString(keys.string())});
            manifest = sign(keys / "release-key.pem");
            QVERIFY(manifest != manifest_);
        } else if (kind == "flipped") {
            archive[archive.size() / 2] ^= 0x01;
        } else {
            manifest = manifest.substr(0, manifest.find("#marker.sh#") + 10);
        }
        serve(manifest, archive);
        const fs::path dir = makeInstall(kind.toStdString());
        const auto before = installState(dir);

        QProcess updater;
        updater.setProcessEnvironment(environment(dir));
        updater.start(QString::fromStdString((dir / "update").string()), {});
        QVERIFY(updater.waitForStarted(10000));
        const fs::path log = dir / "updates" / "update.log";
        QVERIFY(waitUntil([&] { return fs::exists(log) && !readFile(log).empty(); }, 30000));
        QTest::qWait(300);
        // The window stays open with the reason until the user closes it.
        QCOMPARE(updater.state(), QProcess::Running);
        updater.kill();
        updater.waitForFinished(5000);

        const std::string logText = readFile(log);
        QVERIFY2(logText.find(reason.toStdString()) != std::string::npos, logText.c_str());
        QVERIFY(installState(dir) == before);
        QVERIFY(!fs::exists(dir / "updates" / "update.zip"));
        QVERIFY(!fs::exists(dir / "started.txt"));
        QCOMPARE(SettingsStore(dir / "config.ini").get("version"), std::string("1"));
    }

    void cleanupTestCase() { sim_.reset(); }
};

QTEST_MAIN(UpdateE2E)

#include "update_e2e_test.moc"
