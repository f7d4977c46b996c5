/*
 * Replays the kept fuzz findings of each target and pins two outputs the fuzzers turned up: how
 * UTF-8 sanitizing treats sequences beyond the code point range, and how speed text renders
 * extreme values. Each target entry takes raw bytes and a length. Its return value is never looked
 * at, so only the target's own checks decide whether a replay passes.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/text_codec.h"
#include "core/updater/size_text.h"
#include "fuzz_targets.h"
#include "support/files.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

using Entry = int (*)(const std::uint8_t*, std::size_t);

struct Target {
    const char* name;
    Entry run;
};

const Target kTargets[] = {
    {"answer_parser", fuzz::runAnswerParser},
    {"text_ops", fuzz::runTextOps},
    {"ip2int", fuzz::runIp2Int},
    {"manifest", fuzz::runManifest},
    {"settings", fuzz::runSettings},
    {"entry_name", fuzz::runEntryName},
    {"size_text", fuzz::runSizeText},
    {"extract", fuzz::runExtract},
    {"release_verify", fuzz::runReleaseVerify},
    {"ip_location", fuzz::runIpLocation},
    {"sms_answer", fuzz::runSmsAnswer},
    {"cookie", fuzz::runCookie},
};

// Every kept finding goes through its target again: a crash or a broken property aborts.
TEST(FuzzRegression, KeptFindingsPass) {
    int replayed = 0;
    for (const auto& t : kTargets) {
        const fs::path dir = testing::fixturePath(std::string("fuzz/") + t.name);
        // A target without a folder of findings is skipped, but the test still fails at the end
        // unless at least one input was replayed in all.
        if (!fs::is_directory(dir)) continue;
        for (const auto& f : fs::directory_iterator(dir)) {
            SCOPED_TRACE(f.path().string());
            const std::string bytes = testing::readFile(f.path());
            t.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

// glibc's UTF-8 reader passes code points above U+10FFFF (lead bytes F4 90.., F5..F7) through.
TEST(FuzzRegression, SanitizeReplacesEveryByteOfAnOutOfRangeSequence) {
    // These are the UTF-8 bytes of U+FFFD. Each byte of a rejected sequence becomes one of them,
    // so a bad four-byte sequence turns into four, while the last case, a valid four-byte
    // sequence, passes unchanged.
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string in, out;
    } cases[] = {
        {"\xF6\xB6\xB6\xB6", r + r + r + r},
        {"a\xF4\x90\x80\x80z", "a" + r + r + r + r + "z"},
        {"\xE4\xB8\xAD\xF5", "\xE4\xB8\xAD" + r},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeUtf8(c.in), c.out) << c.in;
}

TEST(FuzzRegression, SpeedTextOfAHugeValueIsTheWholeFigure) {
    // 1e300 in fixed notation has 301 integer digits. After the prefix's UTF-8 bytes come those
    // digits, then ".00" for 3 more and "kb/s" for 4 more.
    const std::string text = formatSpeed(1e300);
    EXPECT_EQ(text.size(), std::string("下载速度:").size() + 301 + 3 + 4);
    EXPECT_TRUE(text.ends_with(".00kb/s"));
    EXPECT_EQ(formatSpeed(-1.5), "下载速度:-1.50kb/s");
}

}  // namespace
}  // namespace vantrell
