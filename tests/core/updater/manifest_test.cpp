/*
 * Tests splitManifest, which cuts a manifest body into fields at each hash, and the Manifest
 * accessors over those fields.
 */
#include "core/updater/manifest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

struct SplitCase {
    const char* name;
    std::string body;
    std::vector<std::string> fields;
};

TEST(Manifest, SplitsAtEveryHash) {
    // Splitting never trims anything. A final hash adds no empty field and an empty body gives
    // none, yet an empty field between two hashes is kept, and a lone hash gives one empty field.
    const SplitCase cases[] = {
        {"normal", "2#http://h/a.zip#Vantrell", {"2", "http://h/a.zip", "Vantrell"}},
        {"empty body", "", {}},
        {"final hash gives no field", "2#u#p#", {"2", "u", "p"}},
        {"empty field between hashes counts", "2##p", {"2", "", "p"}},
        {"lone hash", "#", {""}},
        {"trailing blank stays in the version", "2 #u#p", {"2 ", "u", "p"}},
        {"line end stays in the program", "2#u#Vantrell\r\n", {"2", "u", "Vantrell\r\n"}},
        {"further fields kept", "2#u#p#abc#sig", {"2", "u", "p", "abc", "sig"}},
        {"UTF-8 text", "版本2#u#p", {"版本2", "u", "p"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitManifest(c.body).list, c.fields) << c.name;
}

TEST(Manifest, ArchiveAddressTrimmedProgramNot) {
    // Only archiveUrl trims surrounding blanks and line ends; program keeps its trailing space.
    // complete is true for three fields and false for two, and a missing program reads as empty.
    const Manifest m = splitManifest("2# \t\r\nhttp://h/a.zip \r\n#Vantrell ");
    EXPECT_EQ(m.archiveUrl(), "http://h/a.zip");
    EXPECT_EQ(m.program(), "Vantrell ");
    EXPECT_TRUE(m.complete());
    EXPECT_FALSE(splitManifest("2#u").complete());
    EXPECT_EQ(splitManifest("2#u").program(), "");
}

}  // namespace
}  // namespace vantrell
