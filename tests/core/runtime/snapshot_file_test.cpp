// A snapshot that cannot be written (a full disk, a folder gone) is told when the failures start
// and when a write succeeds again, not at every write in between.
#include "core/runtime/snapshot_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

TEST(SnapshotFile, TellsEachOutageOnceAndItsEndOnce) {
    struct Case {
        const char* what;
        std::string writes;  // one letter a write: 'w' the folder is there, 'x' it is gone
        std::vector<std::string> told;  // the start of each line reported, in order
    };
    const Case cases[] = {
        {"every write succeeds", "www", {}},
        {"an outage of many writes", "wxxxxxww", {"cannot write", "the snapshot is written again"}},
        {"failing from the first write", "xxw", {"cannot write", "the snapshot is written again"}},
        {"two outages",
         "xxwxxw",
         {"cannot write", "the snapshot is written again", "cannot write",
          "the snapshot is written again"}},
        {"failing to the end", "wxx", {"cannot write"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir("vantrell-snapshot-file");
        const fs::path folder = dir.path() / "state";
        std::vector<std::string> told;
        SnapshotFile file(folder / "snap.json",
                          [&](const std::string& line) { told.push_back(line); });
        for (const char w : c.writes) {
            if (w == 'w')
                fs::create_directories(folder);
            else
                fs::remove_all(folder);
            file.write("{}");
            EXPECT_EQ(fs::exists(folder / "snap.json"), w == 'w');
        }
        ASSERT_EQ(told.size(), c.told.size());
        for (std::size_t i = 0; i < told.size(); ++i)
            EXPECT_TRUE(told[i].starts_with(c.told[i])) << told[i];
    }
}

}  // namespace
}  // namespace vantrell
