// A placement cut short by a crash, at each of its steps: at the next start the installation
// is wholly the old release or wholly the new one, never a mix.
#include "core/updater/placement.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/updater/interrupted_update.h"
#include "core/updater/placement_intent.h"
#include "core/updater/safe_extract.h"
#include "core/updater/update_log.h"
#include "support/updater_test_util.h"

namespace vantrell {
namespace {
namespace fs = std::filesystem;
using testing::snapshot;
using testing::writeFile;

// The release's entries in this order, so that the files of the placement have known numbers:
// 0 replaces the program, 1 is new, 2 replaces a sound, 3 is new in new folders, 4 replaces
// the updater; 5 is the record of the version, which replaces the old record.
const char* kReleaseZip = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in [('Vantrell', '#!/bin/sh\necho new\n'), ('sound/b.wav', 'new b'),
                       ('sound/a.wav', 'new a'), ('docs/new/c.txt', 'new doc'),
                       ('update', 'new updater')]:
        z.writestr(name, data)
)";

enum class Damage {
    None,
    LoseStaged,   // a file still in the staging folder is lost
    SpoilStaged,  // a file still in the staging folder no longer has its content
    SpoilPlaced,  // the program, already in place, no longer has its content
};
enum class Expect { Old, New };

class PlacementCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile(tmp.path() / "zip.py", kReleaseZip);
        zip = tmp.path() / "release.zip";
        testing::run("python3 " + testing::shellQuote((tmp.path() / "zip.py").string()) + " " +
                     testing::shellQuote(zip.string()));
        makeOld(tmp.path() / "old");
        oldState = snapshot(tmp.path() / "old", updateFolderName());
        makeOld(tmp.path() / "new");
        extractArchive(zip, tmp.path() / "new", staging(tmp.path() / "new"), {}, nullptr,
                       install());
        newState = snapshot(tmp.path() / "new", updateFolderName());
    }

    static void makeOld(const fs::path& dir) {
        writeFile(dir / "Vantrell", "old program");
        fs::permissions(dir / "Vantrell", fs::perms::owner_all);
        writeFile(dir / "sound" / "a.wav", "old a");
        writeFile(dir / "update", "old updater");
        writeFile(dir / "installed-version", "1\n");
        fs::create_directories(updateFolder(dir));
    }
    static fs::path staging(const fs::path& dir) {
        return updateFolder(dir) / "extract.0123456789ab.tmp";
    }
    static InstallOptions install() {
        InstallOptions o;
        o.program = "Vantrell";
        o.version = "2";
        return o;
    }

    // Runs the placement in a child process that ends on the spot, as in a power cut, before
    // `step` of file `file`. False when the child did not get there.
    bool crashAt(const fs::path& dir, PlacementStep step, std::size_t file) {
        return testing::placementCrashes(zip, dir, staging(dir), static_cast<int>(step), file);
    }

    // The file of the placement numbered `file` in the staging folder, while it is still there.
    static fs::path staged(const fs::path& dir, std::size_t file) {
        return staging(dir) / (file == 5 ? std::string("version") : std::to_string(file));
    }

    testing::TempDir tmp;
    fs::path zip;
    std::map<std::string, std::string> oldState, newState;
};

TEST_F(PlacementCrashTest, NextStartFindsTheOldOrTheNewReleaseWhole) {
    using S = PlacementStep;
    const struct {
        const char* name;
        PlacementStep step;
        std::size_t file;
        Damage damage;
        Expect expect;
    } cases[] = {
        {"before the intent is written", S::WriteIntent, 0, Damage::None, Expect::Old},
        {"before the program is set aside", S::SetAside, 0, Damage::None, Expect::New},
        {"program set aside, new one not yet in place", S::Place, 0, Damage::None, Expect::New},
        {"before a file that replaces nothing", S::Place, 1, Damage::None, Expect::New},
        {"second replaced file set aside", S::Place, 2, Damage::None, Expect::New},
        {"before a file in new folders", S::Place, 3, Damage::None, Expect::New},
        {"before the old record is set aside", S::SetAside, 5, Damage::None, Expect::New},
        {"before the record moves in", S::Place, 5, Damage::None, Expect::New},
        {"before the folders are flushed", S::Flush, 0, Damage::None, Expect::New},
        {"before the staging folder goes", S::RemoveStaging, 0, Damage::None, Expect::New},
        {"before the intent goes", S::RemoveIntent, 0, Damage::None, Expect::New},
        {"program set aside, a staged file lost", S::Place, 0, Damage::LoseStaged, Expect::Old},
        {"midway, a staged file lost", S::Place, 2, Damage::LoseStaged, Expect::Old},
        {"midway, a staged file spoilt", S::Place, 2, Damage::SpoilStaged, Expect::Old},
        {"midway, a placed file spoilt", S::Place, 2, Damage::SpoilPlaced, Expect::Old},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = tmp.path() / ("install" + std::to_string(++row));
        makeOld(dir);
        ASSERT_TRUE(crashAt(dir, c.step, c.file));
        switch (c.damage) {
            case Damage::None:
                break;
            case Damage::LoseStaged:
                ASSERT_TRUE(fs::remove(staged(dir, 4)));
                break;
            case Damage::SpoilStaged:
                ASSERT_TRUE(fs::exists(staged(dir, 4)));
                writeFile(staged(dir, 4), "spoilt");
                break;
            case Damage::SpoilPlaced:
                ASSERT_FALSE(fs::exists(staged(dir, 0)));
                writeFile(dir / "Vantrell", "spoilt");
                break;
        }

        const std::string line = settleInterruptedUpdateAtStart(dir, "1");

        EXPECT_EQ(snapshot(dir, updateFolderName()), c.expect == Expect::New ? newState : oldState);
        EXPECT_FALSE(fs::exists(updateIntentFile(dir)));
        if (c.step == S::WriteIntent) {
            EXPECT_EQ(line, "");  // nothing had moved: nothing to settle, nothing to say
        } else {
            EXPECT_NE(line.find(c.expect == Expect::New ? "已完成" : "已撤销"), std::string::npos)
                << line;
            // The monitor settling it is release 1: finished, it asks to be started again.
            EXPECT_EQ(line.find("请重新启动程序") != std::string::npos, c.expect == Expect::New)
                << line;
            // Settled: the staging folder with the set-aside files is gone as well.
            EXPECT_FALSE(fs::exists(staging(dir)));
        }
    }
}

// An intent whose paths leave the installation is refused and left alone: nothing is moved.
TEST_F(PlacementCrashTest, DamagedIntentMovesNothing) {
    const fs::path dir = tmp.path() / "damaged";
    makeOld(dir);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"staging\": \"extract"},
        {"target outside",
         R"({"staging":"s","folders":[],"files":[{"target":"../x","staged":"0","backup":"","sha256":""}]})"},
        {"absolute staging", R"({"staging":"/tmp","folders":[],"files":[]})"},
        {"fields missing", R"({"staging":"s"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(updateIntentFile(dir), c.text);
        EXPECT_THROW(recoverPlacement(updateIntentFile(dir), dir), ExtractError);
        EXPECT_EQ(snapshot(dir, updateFolderName()), oldState);
        EXPECT_TRUE(fs::exists(updateIntentFile(dir)));
        EXPECT_NE(settleInterruptedUpdateAtStart(dir).find("未能处理"), std::string::npos);
    }
}

}  // namespace
}  // namespace vantrell
