/*
 * Checks where alarm sounds are looked up, that each shipped alarm WAV is short, loud 16-bit PCM,
 * and that the recording player gathers plays from many threads. readWav is a small RIFF reader:
 * it walks the chunks after the 12-byte header, fills WavInfo from the fmt chunk and collects the
 * data chunk's samples, which the sound test then measures for length, peak and leading silence.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/alerts/sound_path.h"
#include "support/files.h"
#include "support/recording_sound_player.h"

namespace vantrell {
namespace {

// soundFileName keeps what follows the last '\' or '/', whichever separator it is. soundFilePath
// puts that name in the sound folder under the given directory.
TEST(SoundPath, TheBareNameGoesIntoTheSoundFolderBesideTheExecutable) {
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"sound\\chicang.wav", "chicang.wav"},
        {"sound/chicang.wav", "chicang.wav"},
        {"chicang.wav", "chicang.wav"},
        {"a\\b/c\\gaodian.wav", "gaodian.wav"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soundFileName(c.name), c.file) << c.name;
        EXPECT_EQ(soundFilePath("/opt/vantrell", c.name),
                  std::filesystem::path("/opt/vantrell/sound") / c.file)
            << c.name;
    }
}

struct WavInfo {
    int format = 0, channels = 0, bits = 0;
    long rate = 0;
    std::vector<std::int16_t> samples;
};

// Reads a little-endian value of 1 to 4 bytes, folding from the highest byte down. For example,
// bytes 0x10 0x27 give 0x2710 = 10000. s.at throws past the end.
std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s.at(at + i));
    return v;
}

WavInfo readWav(const std::filesystem::path& path) {
    const std::string s = testing::readFile(path);
    WavInfo w;
    // Input that does not start with RIFF and WAVE returns an empty WavInfo, whose format 0 fails
    // the PCM check.
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return w;
    for (std::size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        const std::size_t size = le(s, at + 4, 4);
        if (id == "fmt ") {
            w.format = static_cast<int>(le(s, at + 8, 2));
            w.channels = static_cast<int>(le(s, at + 10, 2));
            w.rate = static_cast<long>(le(s, at + 12, 4));
            // Bits per sample sits 14 bytes into the fmt payload, after format (2), channels (2),
            // rate (4), byte rate (4) and block align (2).
            w.bits = static_cast<int>(le(s, at + 22, 2));
        } else if (id == "data") {
            // Stops at the chunk's end, or earlier at the file's end if the chunk claims more
            // bytes than exist.
            for (std::size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < s.size(); i += 2)
                w.samples.push_back(static_cast<std::int16_t>(le(s, i, 2)));
        }
        // RIFF chunks are padded to an even size, so an odd-sized chunk skips one extra byte.
        at += 8 + size + (size & 1);
    }
    return w;
}

TEST(SoundFiles, EveryAlarmSoundShipsBesideTheExecutableAsShortLoudPcm) {
    for (const char* name :
         {"gaodian.wav", "didian.wav", "ipyichang.wav", "loginnew.wav", "dazijin.wav",
          "meidianjiazhi.wav", "chicang.wav", "kehuzijin.wav", "churujin.wav"}) {
        const auto w = readWav(soundFilePath(VANTRELL_BIN_DIR, name));
        ASSERT_EQ(w.format, 1) << name << ": not a PCM WAV file";
        EXPECT_EQ(w.bits, 16) << name;
        ASSERT_GT(w.rate * w.channels, 0) << name;
        // The sample count spans all channels, so it is divided by rate times channels; stereo at
        // 44100 Hz has 88200 values per second.
        const double seconds = static_cast<double>(w.samples.size()) / (w.rate * w.channels);
        EXPECT_GT(seconds, 0.5) << name;
        EXPECT_LT(seconds, 3.0) << name;
        int peak = 0, firstLoud = -1;
        for (std::size_t i = 0; i < w.samples.size(); ++i) {
            const int a = std::abs(static_cast<int>(w.samples[i]));
            peak = std::max(peak, a);
            // 327 is about 1% of full scale, 32767.
            if (firstLoud < 0 && a > 327) firstLoud = static_cast<int>(i);
        }
        EXPECT_GT(peak, 26000) << name << ": not normalised";
        // The first loud sample must come within a twentieth of a second: for mono at 44100 Hz,
        // before sample 2205.
        EXPECT_LT(firstLoud, w.rate * w.channels / 20) << name << ": starts with silence";
    }
}

// Four threads play 100 times each and the test thread plays once more, giving 401 entries both in
// played() and in the journal. The last journal event is "sound:" followed by the name as given.
TEST(RecordingSoundPlayer, RecordsNamesFromAnyThreadAndTellsTheJournal) {
    testing::Journal journal;
    testing::RecordingSoundPlayer player(&journal);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) player.play("sound\\chicang.wav");
        });
    for (auto& t : threads) t.join();
    player.play("gaodian.wav");

    const auto played = player.played();
    ASSERT_EQ(played.size(), 401u);
    EXPECT_EQ(played.front(), "sound\\chicang.wav");
    EXPECT_EQ(played.back(), "gaodian.wav");
    ASSERT_EQ(journal.events.size(), 401u);
    EXPECT_EQ(journal.events.back(), "sound:gaodian.wav");
}

}  // namespace
}  // namespace vantrell
