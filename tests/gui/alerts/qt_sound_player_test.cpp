/*
 * Qt tests of QtSoundPlayer. A shipped sound under the binary's sound folder becomes the current
 * file, a missing or undecodable file calls the fallback instead, and play called from another
 * thread still reaches the fallback once per call. countFallbacks resets the counter and installs
 * a counting fallback before each test plays anything.
 */
#include "gui/alerts/qt_sound_player.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QTemporaryDir>
#include <QtTest>

namespace vantrell {

class QtSoundPlayerTest : public QObject {
    Q_OBJECT

  private:
    int fallbacks_ = 0;

    void countFallbacks(QtSoundPlayer& player) {
        fallbacks_ = 0;
        player.setFallback([this] { ++fallbacks_; });
    }

  private slots:
    void shippedSoundPlaysFromTheSoundFolder() {
        const std::string dir = std::string(VANTRELL_BIN_DIR) + "/sound";
        QtSoundPlayer player(dir);
        countFallbacks(player);
        // The name carries a backslash "sound\" prefix, yet the current file is the bare name
        // inside the given folder.
        player.play("sound\\chicang.wav");
        QCOMPARE(player.currentFile(), QString::fromStdString(dir + "/chicang.wav"));
        player.play("gaodian.wav");  // replaces the one playing
        QCOMPARE(player.currentFile(), QString::fromStdString(dir + "/gaodian.wav"));
        QTest::qWait(100);
        QCOMPARE(fallbacks_, 0);
    }

    void missingFilePlaysTheDefaultAlert() {
        QTemporaryDir dir;
        QtSoundPlayer player(dir.path().toStdString());
        countFallbacks(player);
        player.play("sound\\nothere.wav");
        QCOMPARE(fallbacks_, 1);
        QVERIFY(player.currentFile().isEmpty());
    }

    void unreadableFilePlaysTheDefaultAlert() {
        QTemporaryDir dir;
        std::ofstream(dir.filePath("broken.wav").toStdString()) << "not a wave file";
        QtSoundPlayer player(dir.path().toStdString());
        countFallbacks(player);
        player.play("broken.wav");
        // The failure may arrive after play returns, so the count is polled for up to five
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(fallbacks_, 1, 5000);
    }

    void playIsSafeFromAnyThread() {
        QTemporaryDir dir;
        QtSoundPlayer player(dir.path().toStdString());
        countFallbacks(player);
        std::thread worker([&] {
            // The folder is empty, so every call misses its file and must end in exactly one
            // fallback.
            for (int i = 0; i < 10; ++i) player.play("gaodian.wav");
        });
        worker.join();
        QTRY_COMPARE(fallbacks_, 10);  // each ran on the GUI thread, none lost
    }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::QtSoundPlayerTest)
#include "qt_sound_player_test.moc"
