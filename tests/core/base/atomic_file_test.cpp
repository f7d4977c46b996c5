#include "core/base/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/case_name.h"
#include "support/file_access.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

// A rewrite keeps who may read the file; a new file is private, whatever the umask.
class AtomicFileAccess : public ::testing::TestWithParam<testing::AccessCase> {};

TEST_P(AtomicFileAccess, RewriteKeepsModeOwnerAndGroup) {
    const auto& c = GetParam();
    testing::TempDir dir;
    const fs::path file = dir.path() / "snapshot.json";
    const testing::UmaskScope desktopUmask(022);
    const testing::FileAccess before = testing::prepareFile(file, c);
    writeFileAtomically(file, "{\"new\":1}");
    EXPECT_EQ(readFile(file), "{\"new\":1}");
    EXPECT_EQ(testing::accessOf(file), before);
}

// A secret's file is private from its creation on, whatever the file it replaces allowed.
TEST_P(AtomicFileAccess, PrivateWriteIsPrivateWhateverItReplaces) {
    const auto& c = GetParam();
    testing::TempDir dir;
    const fs::path file = dir.path() / "cookie.txt";
    const testing::UmaskScope desktopUmask(022);
    testing::prepareFile(file, c);
    writePrivateFileAtomically(file, "DWRSESSIONID=s\n");
    EXPECT_EQ(readFile(file), "DWRSESSIONID=s\n");
    EXPECT_EQ(testing::accessOf(file).mode, 0600u);
    EXPECT_EQ(testing::accessOf(file).uid, static_cast<unsigned>(::geteuid()));
}

INSTANTIATE_TEST_SUITE_P(Modes, AtomicFileAccess, ::testing::ValuesIn(testing::kAccessCases),
                         testing::NameByWhat{});

}  // namespace
}  // namespace vantrell
