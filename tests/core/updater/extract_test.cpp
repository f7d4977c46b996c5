/*
 * Tests extractArchive, which unpacks a ZIP into an installation folder through a staging folder
 * under the update folder. Also tests isSafeEntryName, which judges entry names. Archives are
 * built on the spot with Info-ZIP's zip command and a Python zipfile script, covering stored and
 * deflated entries and both slash styles. A good archive must replace and add files, keep files it
 * does not contain, and leave no staging folder. Each unsafe or broken archive must throw
 * ExtractError and leave the installation, the sentinel and the linked outside folder untouched.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/updater/safe_extract.h"
#include "core/updater/update_log.h"
#include "support/updater_test_util.h"

namespace vantrell {
namespace {
namespace fs = std::filesystem;
using testing::readFile;
using testing::run;
using testing::shellQuote;
using testing::snapshot;
using testing::TempDir;
using testing::writeFile;

// Writes a ZIP with Python's zipfile: stored or deflated, entries given as name, content
// ("@zeros:N" for N zero bytes, "@many:N" for N small entries after the named ones).
const char* kPythonZip = R"(import sys, zipfile
out, method = sys.argv[1], sys.argv[2]
m = zipfile.ZIP_DEFLATED if method == 'deflated' else zipfile.ZIP_STORED
with zipfile.ZipFile(out, 'w', m) as z:
    args = sys.argv[3:]
    for i in range(0, len(args), 2):
        name, data = args[i], args[i + 1]
        if data.startswith('@zeros:'):
            z.writestr(zipfile.ZipInfo(name), b'\0' * int(data[7:]), compress_type=m)
        elif data.startswith('@many:'):
            for k in range(int(data[6:])):
                z.writestr(zipfile.ZipInfo('%s%d' % (name, k)), b'x', compress_type=m)
        else:
            z.writestr(zipfile.ZipInfo(name), data.encode(), compress_type=m)
)";

// Fixture: a temporary installation holding an old program and a data file that no archive
// contains, plus a sentinel file beside it that escaping entries aim at.
class ExtractTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install = tmp.path() / "install";
        sentinel = tmp.path() / "sentinel";
        writeFile(sentinel, "sentinel");
        writeFile(install / "Vantrell", "old program");
        writeFile(install / "data" / "keep.txt", "keep");
        writeFile(tmp.path() / "pyzip.py", kPythonZip);
    }

    fs::path pythonZip(const std::string& method, const std::vector<std::string>& entries) {
        // count gives each archive a unique name within the test.
        const fs::path out = tmp.path() / ("py" + std::to_string(count++) + ".zip");
        // The system's interpreter starts faster than a version manager's shim.
        const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        std::string cmd = python + " " + shellQuote((tmp.path() / "pyzip.py").string()) + " " +
                          shellQuote(out.string()) + " " + method;
        // Each argument is quoted separately, so backslashes, absolute paths and non-ASCII names
        // reach the script intact. Arguments alternate between name and content.
        for (const auto& e : entries) cmd += " " + shellQuote(e);
        run(cmd);
        return out;
    }

    // Info-ZIP `zip` over a tree made in a fresh folder; `options` such as "-0" or "-y".
    fs::path infoZip(const std::string& options,
                     const std::function<void(const fs::path&)>& makeTree) {
        // The tree and its archive read count before it is incremented, so both carry the same
        // number.
        const fs::path src = tmp.path() / ("tree" + std::to_string(count));
        const fs::path out = tmp.path() / ("info" + std::to_string(count++) + ".zip");
        fs::create_directories(src);
        makeTree(src);
        // Zipping . from inside src stores entry names relative to the tree.
        run("cd " + shellQuote(src.string()) + " && zip -q -r " + options + " " +
            shellQuote(out.string()) + " .");
        return out;
    }

    // The staging path handed to extractArchive; the tests expect it gone after every call.
    fs::path staging() const { return updateFolder(install) / "extract.tmp"; }

    TempDir tmp;
    fs::path install, sentinel;
    int count = 0;
};

// The new release: an executable program, a 5000-byte file two folders deep, and a file with a
// non-ASCII name.
void releaseTree(const fs::path& src) {
    writeFile(src / "Vantrell", "#!/bin/sh\necho new\n");
    fs::permissions(src / "Vantrell", fs::perms::owner_exec, fs::perm_options::add);
    writeFile(src / "sound" / "deep" / "chicang.wav", std::string(5000, 'w'));
    writeFile(src / "说明.txt", "中文");
}

TEST_F(ExtractTest, GoodArchivesReplaceAndAddFiles) {
    const struct {
        const char* name;
        std::function<fs::path()> make;
    } cases[] = {
        {"Info-ZIP stored", [&] { return infoZip("-0", releaseTree); }},
        {"Info-ZIP deflated", [&] { return infoZip("-9", releaseTree); }},
        {"Python stored",
         [&] {
             return pythonZip("stored",
                              {"Vantrell", "#!/bin/sh\necho new\n", "sound/deep/chicang.wav",
                               std::string(5000, 'w'), "说明.txt", "中文"});
         }},
        {"Python deflated, backslash folders",
         [&] {
             return pythonZip("deflated",
                              {"Vantrell", "#!/bin/sh\necho new\n", "sound\\deep\\chicang.wav",
                               std::string(5000, 'w'), "说明.txt", "中文"});
         }},
    };
    // All cases run against the same installation. The program is reset to its old text after each
    // case, so the next case must replace it again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path zip = c.make();
        extractArchive(zip, install, staging());
        EXPECT_EQ(readFile(install / "Vantrell"), "#!/bin/sh\necho new\n");
        EXPECT_EQ(readFile(install / "sound" / "deep" / "chicang.wav"), std::string(5000, 'w'));
        EXPECT_EQ(readFile(install / "说明.txt"), "中文");
        EXPECT_EQ(readFile(install / "data" / "keep.txt"), "keep");
        EXPECT_FALSE(fs::exists(staging()));
        EXPECT_EQ(readFile(sentinel), "sentinel");
        writeFile(install / "Vantrell", "old program");
    }
    // Info-ZIP keeps the program's execute permission, and so does extraction.
    extractArchive(infoZip("", releaseTree), install, staging());
    // An empty options string leaves Info-ZIP at its defaults. The check is only that the owner
    // execute bit set by releaseTree survives.
    EXPECT_NE(fs::status(install / "Vantrell").permissions() & fs::perms::owner_exec,
              fs::perms::none);
}

TEST_F(ExtractTest, UnsafeArchivesChangeNothing) {
    fs::create_directories(tmp.path() / "outside");
    // A link inside the installation to a folder outside it, so an entry written through linkdir
    // would land outside.
    fs::create_directory_symlink(tmp.path() / "outside", install / "linkdir");
    const std::string absSentinel = sentinel.string();  // "/tmp/.../sentinel"
    // Six entries exceed the first limit of 5, and 2,000,000 bytes exceed the second limit of
    // 1,048,576. Other cases use the default limits.
    const ExtractLimits small{5, 1024 * 1024};
    const struct {
        const char* name;
        std::function<fs::path()> make;
        ExtractLimits limits;
    } cases[] = {
        {"../x",
         [&] {
             // Most unsafe entries follow a good ok.txt. The snapshot check below shows that the
             // good entry is not left behind either.
             return pythonZip("stored", {"ok.txt", "1", "../sentinel", "bad"});
         },
         {}},
        {"/x",
         [&] {
             return pythonZip("deflated", {"ok.txt", "1", absSentinel, "bad"});
         },
         {}},
        {"a\\..\\..\\x",
         [&] {
             return pythonZip("stored", {"ok.txt", "1", "a\\..\\..\\sentinel", "bad"});
         },
         {}},
        {"nested ..",
         [&] {
             return pythonZip("stored", {"a/b/../../../sentinel", "bad"});
         },
         {}},
        {"\\x",
         [&] {
             return pythonZip("stored", {"\\sentinel", "bad"});
         },
         {}},
        {"drive letter",
         [&] {
             return pythonZip("stored", {"C:/sentinel", "bad"});
         },
         {}},
        {"symlink entry",
         [&] {
             return infoZip("-y", [&](const fs::path& src) {
                 writeFile(src / "ok.txt", "1");
                 fs::create_symlink(sentinel, src / "link");
             });
         },
         {}},
        {"through a link in the installation",
         [&] {
             return pythonZip("stored", {"ok.txt", "1", "linkdir/x", "bad"});
         },
         {}},
        {"too many entries",
         [&] {
             return pythonZip("stored", {"f", "@many:6"});
         },
         small},
        {"too large",
         [&] {
             // Two million zero bytes deflate to a small archive but unpack past the size limit.
             return pythonZip("deflated", {"ok.txt", "1", "big", "@zeros:2000000"});
         },
         small},
        {"not a zip",
         [&] {
             writeFile(tmp.path() / "junk.zip", "PK this is no archive");
             return tmp.path() / "junk.zip";
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path zip = c.make();
        const auto before = snapshot(install);
        // Every case must throw and leave the installation's snapshot, the sentinel and the
        // outside folder exactly as before.
        EXPECT_THROW(extractArchive(zip, install, staging(), c.limits), ExtractError);
        EXPECT_EQ(snapshot(install), before);
        EXPECT_EQ(readFile(sentinel), "sentinel");
        EXPECT_TRUE(fs::is_empty(tmp.path() / "outside"));
    }
}

// Either slash separates parts. A .. is refused only as a whole part, so a..b and ..a/b pass while
// a/.. fails. Empty names, a leading slash or backslash, and any colon are refused; ./a is
// allowed.
TEST(SafeEntryName, Rules) {
    for (const char* ok : {"a", "a/b.txt", "a\\b.txt", "dir/", "a..b", "..a/b", "./a"})
        EXPECT_TRUE(isSafeEntryName(ok)) << ok;
    for (const char* bad : {"", "/a", "\\a", "..", "../a", "a/..", "a\\..\\b", "C:a", "a:b"})
        EXPECT_FALSE(isSafeEntryName(bad)) << bad;
}

}  // namespace
}  // namespace vantrell
