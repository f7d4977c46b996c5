/*
 * Tests the updater window and the monitor's update check against loopback HTTP servers that serve
 * a manifest line of the form version#address#program#hash#signature and, where needed, an
 * archive. Each test builds a temporary installation whose config.ini holds version 1, the
 * manifest address and a public key. It then drives UpdateWindow, runUpdateCheck or a copy of the
 * built `update` program, and checks what was shown, logged, written or started. Servers are
 * started only after their routes are added. Tests that block a server handler release it before
 * the server goes out of scope.
 */
#include "gui/updater/update_window.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "core/settings/settings_store.h"
#include "core/updater/release_crypto.h"
#include "core/updater/update_log.h"
#include "gui/updater/progress_frame.h"
#include "gui/updater/update_check_runner.h"
#include "support/loopback_server.h"
#include "support/updater_test_util.h"

namespace vantrell {
namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class UpdateWindowTest : public QObject {
    Q_OBJECT

  private:
    void configure(const fs::path& dir, const std::string& url) {
        writeFile(dir / "config.ini", "[config]\nversion=1\nupdateurl=" + url +
                                          "\nupdatekey=" + key_.publicB64() + "\n");
    }
    // The manifest line of release 2, signed with the test's key.
    std::string signedManifest(const std::string& url, const std::string& archive,
                               const testing::TestKey& signer) const {
        // The signature covers signedText of version, address, program name and archive hash.
        // Passing a different signer gives a well-formed line whose signature does not match the
        // configured key.
        const std::string hash = sha256Hex(archive);
        return "2#" + url + "#Vantrell#" + hash + "#" +
               signer.sign(signedText("2", url, "Vantrell", hash));
    }
    // A server whose archive of 1 MiB trickles out in 1 KiB pieces.
    void slowServer(testing::LoopbackServer& server) {
        server.server().Get("/up.inf", [this, &server](const httplib::Request&,
                                                       httplib::Response& res) {
            // The hash is taken over the same 1 MiB of 'z' that the archive route streams, so the
            // download would verify if it ran to the end.
            res.set_content(signedManifest(server.url("/r.zip"), std::string(1 << 20, 'z'), key_),
                            "text/plain");
        });
        server.server().Get("/r.zip", [](const httplib::Request&, httplib::Response& res) {
            // The declared length is 1<<20 = 1048576 bytes. Each call ignores the offset, sleeps
            // 20 ms and writes 1024 bytes, so the whole archive takes 1024 calls, about 20 s. That
            // leaves time to close the window mid-download. The same length shows as "1.00 MB" in
            // the total label.
            res.set_content_provider(1 << 20, "application/zip",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         const std::string piece(1024, 'z');
                                         return sink.write(piece.data(), piece.size());
                                     });
        });
        // The server is captured by reference in the manifest route because server.url only holds
        // the port once the server runs.
        server.start();
    }

    // A folder "install" in tmp that holds a copy of the real `update` program.
    static fs::path installWithUpdater(const TempDir& tmp) {
        const fs::path install = tmp.path() / "install";
        fs::create_directories(install);
        // The tests run this copy without arguments and check the files beside it, so the folder
        // it lies in is treated as the installation.
        fs::copy_file(fs::path(VANTRELL_BIN_DIR) / "update", install / "update");
        return install;
    }

    // A server whose manifest offers a signed release 2.
    void serveNewerRelease(testing::LoopbackServer& server) {
        server.server().Get("/up.inf", [this](const httplib::Request&, httplib::Response& res) {
            // The archive address is never fetched by the monitor tests that use this route. Only
            // the manifest's version and signature matter there.
            res.set_content(signedManifest("http://127.0.0.1:1/r.zip", "zip", key_), "text/plain");
        });
        server.start();
    }

    // Clicks the close picture: the program ends and the update thread stops as aborted.
    static void clickCloseAndExpectAborted(UpdateWindow& form) {
        // The click is posted with a zero delay so it runs only once exec below has started the
        // event loop. The close is expected to quit the application with code 0. The watchdog
        // exits with 1 after 10 s so a close that never quits fails rather than hanging. Then the
        // update thread gets 5 s to stop, and pending events run before the outcome is read. A
        // failing QCOMPARE here returns only from this helper, so callers check
        // QTest::currentTestFailed.
        QTimer::singleShot(0, &form,
                           [&] { QTest::mouseClick(form.progress->closePicture, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(form.updateFinished(), 5000);
        QCoreApplication::processEvents();
        QCOMPARE(form.outcome(), UpdateOutcome::Aborted);
    }

    // A single key for the test object. configure and signedManifest both use it unless a test
    // passes another signer.
    testing::TestKey key_;

  private slots:
    // Checks the fixed 580×309 frameless layout, centred within 2 pixels of the primary screen's
    // available area. It also checks the initial label texts, which stay as placeholders until a
    // download reports real figures.
    void windowAndPanelStandInPlace() {
        TempDir tmp;
        configure(tmp.path(), "http://127.0.0.1:1/up.inf");
        UpdateJobOptions o;
        o.installDir = tmp.path();
        UpdateWindow form(o);
        QCOMPARE(form.windowTitle(), QStringLiteral("升级程序"));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.size(), QSize(580, 309));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY((form.geometry().center() - screen.center()).manhattanLength() <= 2);

        ProgressFrame* f = form.progress;
        QCOMPARE(f->objectName(), QStringLiteral("progressFrame1"));
        QCOMPARE(f->geometry(), form.rect());
        QCOMPARE(f->background->geometry(), f->panel->rect());
        QCOMPARE(f->closePicture->geometry(), QRect(545, 0, 33, 33));
        QCOMPARE(f->track->geometry(), QRect(19, 224, 543, 41));
        // Before any position is set, the filled bar already has a width of 12.
        QCOMPARE(f->filledBar->geometry(), QRect(19, 224, 12, 41));
        QVERIFY(!f->track->pixmap().isNull());
        const struct {
            QLabel* label;
            QPoint at;
            const char* text;
        } labels[] = {{f->downloadedText, {56, 178}, "已下载:0M"},
                      {f->totalText, {232, 178}, "文件共:1.1MB"},
                      {f->speedText, {416, 178}, "下载速度:260kb/s"}};
        for (const auto& l : labels) {
            QCOMPARE(l.label->pos(), l.at);
            QCOMPARE(l.label->text(), QString::fromUtf8(l.text));
            QVERIFY(l.label->font().bold());
            QCOMPARE(l.label->palette().color(QPalette::WindowText), QColor(Qt::white));
        }

        // With a maximum of 1000000, position 123456 gives a bar of 65 pixels. Any position past
        // the maximum is clamped to the track's full 543.
        f->setMax(1000000);
        f->setPosition(123456);
        QCOMPARE(f->filledBar->width(), 65);
        f->setPosition(1000000 * 3);  // past 100 %: the bar ends with the track
        QCOMPARE(f->filledBar->width(), 543);
    }

    void failureReasonIsShownAndLogged() {
        TempDir tmp;
        configure(tmp.path(), "http://127.0.0.1:1/up.inf");
        UpdateJobOptions o;
        o.installDir = tmp.path();
        // Limits the manifest request to 2 s so the failure reason appears well inside the 5 s
        // wait below.
        o.manifest = Timeouts::both(std::chrono::milliseconds(2000));
        UpdateWindow form(o);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(form.progress->reasonText->text().startsWith("升级失败"), 5000);
        // A failure leaves the window open, showing its reason, rather than closing it.
        QVERIFY(form.isVisible());
        // To look at the window: VANTRELL_SCREENSHOT=file.png
        if (qEnvironmentVariableIsSet("VANTRELL_SCREENSHOT"))
            form.grab().save(qEnvironmentVariable("VANTRELL_SCREENSHOT"));
        // A failed check still writes the update log and leaves the installed version at 1.
        QVERIFY(fs::exists(updateLogPath(tmp.path())));
        QCOMPARE(SettingsStore(tmp.path() / "config.ini").get("version"), std::string("1"));
    }

    void image4EndsTheProgramMidDownload() {
        testing::LoopbackServer server;
        slowServer(server);
        TempDir tmp;
        configure(tmp.path(), server.url("/up.inf"));
        UpdateJobOptions o;
        o.installDir = tmp.path();
        std::atomic<bool> started{false};
        // The callback records whether the window reaches the step that receives a path after
        // installing. An aborted download must never reach it.
        UpdateWindow form(o, [&](const fs::path&) { started = true; });
        form.show();
        // The total is shown once the download has begun.
        QTRY_COMPARE_WITH_TIMEOUT(form.progress->totalText->text(),
                                  QStringLiteral("文件共:1.00 MB"), 5000);
        // The archive is still trickling, so the update has not finished when the close is
        // clicked.
        QVERIFY(!form.updateFinished());

        clickCloseAndExpectAborted(form);
        // The helper's checks return only from the helper, so this stops the test after a failure
        // there.
        if (QTest::currentTestFailed()) return;
        QVERIFY(!started);
        // An aborted download leaves no update.zip behind in the update folder.
        QVERIFY(!fs::exists(updateFolder(tmp.path()) / "update.zip"));
        QCOMPARE(SettingsStore(tmp.path() / "config.ini").get("version"), std::string("1"));
    }

    // The real `update` program, copied into an installation at version 1, installs a signed
    // release 2 and starts its program.
    void updateProgramInstallsASignedRelease() {
        TempDir tmp;
        const fs::path install = installWithUpdater(tmp);
        writeFile(install / "Vantrell", "old program");
        const fs::path src = tmp.path() / "release";
        // The new program writes a marker beside itself, which proves the program that was started
        // is the one from the release.
        writeFile(src / "Vantrell", "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n");
        // The execute bit is set before zipping so the installed program can be started.
        fs::permissions(src / "Vantrell", fs::perms::owner_exec, fs::perm_options::add);
        writeFile(src / "sound" / "a.wav", "new sound");
        // Zipping from inside the release folder keeps the paths in the archive relative: Vantrell
        // and sound/a.wav.
        testing::run("cd " + testing::shellQuote(src.string()) + " && zip -q -r " +
                     testing::shellQuote((tmp.path() / "r.zip").string()) + " .");
        const std::string archive = readFile(tmp.path() / "r.zip");

        // This test's own key, trusted by the config.ini written by hand below rather than by
        // configure.
        const testing::TestKey key;
        testing::LoopbackServer server;
        server.server().Get("/r.zip", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(archive, "application/zip");
        });
        const std::string hash = sha256Hex(archive);
        // Signed when asked: the address holds the port, known once the server runs.
        server.server().Get("/up.inf", [&](const httplib::Request&, httplib::Response& res) {
            const std::string url = server.url("/r.zip");
            res.set_content("2#" + url + "#Vantrell#" + hash + "#" +
                                key.sign(signedText("2", url, "Vantrell", hash)),
                            "text/plain");
        });
        // config.ini is written only after start, because the manifest address needs the server's
        // port.
        server.start();
        writeFile(install / "config.ini",
                  "[config]\nversion=1\nupdateurl=" + server.url("/up.inf") +
                      "\nupdatekey=" + key.publicB64() + "\n");

        QProcess update;
        update.setProgram(QString::fromStdString((install / "update").string()));
        update.start();
        // On a time-out the update log is printed before the check fails, so the cause shows in
        // the test output.
        const bool done = update.waitForFinished(20000);
        if (!done && fs::exists(updateLogPath(install)))
            qWarning() << QString::fromStdString(readFile(updateLogPath(install)));
        QVERIFY(done);
        QCOMPARE(update.exitCode(), 0);
        QCOMPARE(SettingsStore(install / "config.ini").get("version"), std::string("2"));
        // The downloaded archive is kept in the update folder, byte for byte as served.
        QCOMPARE(readFile(updateFolder(install) / "update.zip"), archive);
        QCOMPARE(readFile(install / "sound" / "a.wav"), std::string("new sound"));
        // The marker comes from the started program, which runs after `update` exits, so it is
        // waited for.
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(install / "marker"), 5000);
    }

    // The real `update` program in an installation that a package manager keeps up to date
    // (its marker beside the program): it says why on standard error and ends with a non-zero
    // status at once, with no window and without writing anything there.
    void updateProgramRefusesAPackageManagedInstallation() {
        TempDir tmp;
        const fs::path install = installWithUpdater(tmp);
        // The marker file beside the program marks the installation as package-managed. Its
        // content here is only an example value.
        writeFile(install / "package-managed", "dpkg\n");
        configure(install, "http://127.0.0.1:1/up.inf");
        // The folder is snapshotted before the run so the comparison at the end proves `update`
        // wrote nothing, not even its log.
        const auto before = testing::snapshot(install);

        QProcess update;
        update.setProgram(QString::fromStdString((install / "update").string()));
        update.start();
        QVERIFY(update.waitForFinished(20000));
        QCOMPARE(update.exitStatus(), QProcess::NormalExit);
        QCOMPARE(update.exitCode(), 2);
        QVERIFY2(QString::fromUtf8(update.readAllStandardError()).contains("软件包管理器"),
                 "no reason on standard error");
        QVERIFY(testing::snapshot(install) == before);
    }

    // When the manifest cannot be fetched, runUpdateCheck shows exactly one non-empty error box
    // and returns false, so the monitor keeps running. No log callback is given here.
    void monitorCheckShowsOneErrorBoxWhenUnreachable() {
        TempDir tmp;
        configure(tmp.path(), "http://127.0.0.1:1/up.inf");
        int boxes = 0;
        QString text;
        const bool quitting = runUpdateCheck(
            SettingsStore(tmp.path() / "config.ini"), QString::fromStdString(tmp.path().string()),
            [&](const QString& t) {
                ++boxes;
                text = t;
            },
            {}, Timeouts::both(std::chrono::seconds(2)));
        QVERIFY(!quitting);
        QCOMPARE(boxes, 1);
        QVERIFY(!text.isEmpty());
    }

    // A release the monitor cannot verify is one line in its log page: it neither starts the
    // updater nor ends.
    void monitorCheckKeepsRunningOnARefusedRelease() {
        const testing::TestKey stranger;
        // Two refused manifests: one line with no hash or signature fields, and one fully signed
        // by a key the installation does not trust.
        for (const std::string& manifest :
             {std::string("2#http://127.0.0.1:1/r.zip#Vantrell"),
              signedManifest("http://127.0.0.1:1/r.zip", "zip", stranger)}) {
            // The server and the installation are made fresh on each pass, so the two cases share
            // no state.
            testing::LoopbackServer server;
            server.server().Get("/up.inf", [&](const httplib::Request&, httplib::Response& res) {
                res.set_content(manifest, "text/plain");
            });
            server.start();
            TempDir tmp;
            configure(tmp.path(), server.url("/up.inf"));
            writeFile(tmp.path() / "update",
                      "#!/bin/sh\ntouch \"$(dirname \"$0\")/updater-ran\"\n");
            fs::permissions(tmp.path() / "update", fs::perms::owner_exec, fs::perm_options::add);
            int boxes = 0;
            QStringList logged;
            const bool quitting = runUpdateCheck(
                SettingsStore(tmp.path() / "config.ini"),
                QString::fromStdString(tmp.path().string()), [&](const QString&) { ++boxes; },
                [&](const QString& line) { logged << line; },
                Timeouts::both(std::chrono::seconds(5)));
            QVERIFY(!quitting);
            QCOMPARE(boxes, 0);
            // A refusal is reported as a single log line rather than an error box.
            QCOMPARE(logged.size(), 1);
            QVERIFY2(logged[0].startsWith("升级被拒绝"), qPrintable(logged[0]));
            QTest::qWait(200);
            QVERIFY(!fs::exists(tmp.path() / "updater-ran"));
        }
    }

    // The updater's close picture also ends a manifest request the server never answers.
    void image4EndsTheProgramWhileTheManifestHangs() {
        std::atomic<bool> released{false};
        testing::LoopbackServer server;
        server.server().Get("/up.inf", [&](const httplib::Request&, httplib::Response& res) {
            // The handler blocks without sending a byte until released. It returns false after
            // release, which ends the response so the server thread can finish.
            res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink&) {
                while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return false;
            });
        });
        server.start();
        TempDir tmp;
        configure(tmp.path(), server.url("/up.inf"));
        UpdateJobOptions o;
        o.installDir = tmp.path();
        // A 60 s limit, so only the close, not a time-out, can end the request within the helper's
        // waits.
        o.manifest = Timeouts::both(std::chrono::seconds(60));
        UpdateWindow form(o, [](const fs::path&) {});
        form.show();
        QTest::qWait(300);
        QVERIFY(!form.updateFinished());
        // Far below the minute of the time-out: the close ended the request.
        clickCloseAndExpectAborted(form);
        // Released after the close so the request hangs throughout. The helper returns here even
        // when it fails, so the server is always freed.
        released = true;
    }

    // The monitor's close ends its manifest request at once, silent or trickling server,
    // without an error box.
    void monitorCheckEndsQuietlyAtClose() {
        // Two cases: a silent server that never sends, and a trickling server that sends "2" every
        // 20 ms, so the request is never idle.
        for (const bool trickle : {false, true}) {
            std::atomic<bool> released{false};
            testing::LoopbackServer server;
            server.server().Get("/up.inf", [&](const httplib::Request&, httplib::Response& res) {
                res.set_chunked_content_provider(
                    "text/plain", [&, trickle](size_t, httplib::DataSink& sink) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        // Each call waits 20 ms. The response ends once released, or, in the
                        // trickling case, when a write fails.
                        return !released && (!trickle || sink.write("2", 1));
                    });
            });
            server.start();
            TempDir tmp;
            configure(tmp.path(), server.url("/up.inf"));
            std::atomic<bool> closing{false};
            // Sets the closing flag 300 ms into the check. runUpdateCheck watches the flag it is
            // given and must return soon after it is set.
            std::thread closer([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                closing = true;
            });
            int boxes = 0;
            QElapsedTimer timer;
            timer.start();
            const bool quitting = runUpdateCheck(
                SettingsStore(tmp.path() / "config.ini"),
                QString::fromStdString(tmp.path().string()), [&](const QString&) { ++boxes; }, {},
                Timeouts::both(std::chrono::seconds(60)), &closing);
            // The closer thread is joined before any assertion, so a failing check never leaves a
            // joinable thread to be destroyed.
            closer.join();
            // Far below the minute of the time-out: the close ended the request.
            QVERIFY2(timer.elapsed() < 2300, trickle ? "trickling" : "silent");
            QVERIFY(!quitting);
            QCOMPARE(boxes, 0);
            // Frees the handler so the server of this pass can stop at the end of the loop body.
            released = true;
        }
    }

    // A newer release for an installation whose folder cannot be written (here it lies inside a
    // regular file, which stops root as well): one line in the log page, no error box, and the
    // monitor keeps running rather than handing over to an updater that would fail.
    void monitorCheckKeepsRunningInAReadOnlyInstallation() {
        testing::LoopbackServer server;
        serveNewerRelease(server);
        TempDir tmp;
        configure(tmp.path(), server.url("/up.inf"));
        // The installation address lies under this regular file, so the folder can be neither
        // created nor written.
        writeFile(tmp.path() / "a-file", "not a folder");
        QStringList boxes, logged;
        const bool quitting = runUpdateCheck(
            SettingsStore(tmp.path() / "config.ini"),
            QString::fromStdString((tmp.path() / "a-file" / "install").string()),
            [&](const QString& text) { boxes << text; },
            [&](const QString& line) { logged << line; }, Timeouts::both(std::chrono::seconds(5)));
        QVERIFY(!quitting);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
        // The exact log line for a newer release that cannot be installed into the folder.
        QCOMPARE(logged, QStringList{QStringLiteral("有新版本,但程序目录不可写")});
    }

    void monitorCheckStartsTheUpdaterWhenDue() {
        testing::LoopbackServer server;
        serveNewerRelease(server);
        TempDir tmp;
        configure(tmp.path(), server.url("/up.inf"));
        writeFile(tmp.path() / "update", "#!/bin/sh\ntouch \"$(dirname \"$0\")/updater-ran\"\n");
        fs::permissions(tmp.path() / "update", fs::perms::owner_exec, fs::perm_options::add);
        int boxes = 0;
        const bool quitting = runUpdateCheck(
            SettingsStore(tmp.path() / "config.ini"), QString::fromStdString(tmp.path().string()),
            [&](const QString&) { ++boxes; }, {}, Timeouts::both(std::chrono::seconds(5)));
        // true tells the caller to quit so the started updater can replace the program.
        QVERIFY(quitting);
        QCOMPARE(boxes, 0);
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(tmp.path() / "updater-ran"), 5000);
    }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::UpdateWindowTest)
#include "update_window_test.moc"
