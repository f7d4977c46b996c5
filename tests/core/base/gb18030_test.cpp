// The fast GB18030 decoder against iconv's own reading of the same bytes, with an invalid byte
// replaced by U+FFFD and skipped: every two-byte sequence, every single byte, a sample of the
// four-byte range and random mixed input.

#include <cerrno>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <iconv.h>

#include "core/base/text_codec.h"

namespace vantrell {
namespace {

// The reference: the whole input through iconv, one replacement per refused byte.
std::string iconvReference(std::string_view in) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    std::string out;
    char buf[4096];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        const size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD");
            ++src;
            --left;
        }
    }
    iconv_close(cd);
    return out;
}

std::string bytes(std::initializer_list<unsigned> list) {
    std::string s;
    for (unsigned b : list) s.push_back(static_cast<char>(b));
    return s;
}

void expectSame(const std::string& in) {
    const std::string want = iconvReference(in);
    const std::string got = gb18030ToUtf8(in);
    if (got != want) {
        std::string hex;
        for (unsigned char c : in) hex += " " + std::to_string(c);
        FAIL() << "bytes" << hex;
    }
}

TEST(Gb18030, EveryTwoByteSequenceAndSingleByteDecodesAsIconvDoes) {
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        expectSame(bytes({lead}));
        expectSame(bytes({'a', lead, 'b'}));
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            expectSame(bytes({lead, trail}));
            expectSame(bytes({'<', lead, trail, '>'}));
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(Gb18030, FourByteSequencesDecodeAsIconvDoes) {
    std::mt19937 rng(54936);
    std::uniform_int_distribution<unsigned> lead(0x81, 0xFE), digit(0x30, 0x39);
    for (int i = 0; i < 20000; ++i) {
        const unsigned a = lead(rng), b = digit(rng), c = lead(rng), d = digit(rng);
        expectSame(bytes({a, b, c, d}));
        expectSame(bytes({'x', a, b, c, d, 'y'}));
        expectSame(bytes({a, b, c}));  // cut short
        if (::testing::Test::HasFailure()) return;
    }
    // The ends of the ranges: the first and last four-byte codes of the BMP and beyond it.
    for (const auto& s : {bytes({0x81, 0x30, 0x81, 0x30}), bytes({0x84, 0x31, 0xA4, 0x39}),
                          bytes({0x84, 0x31, 0xA5, 0x30}), bytes({0x90, 0x30, 0x81, 0x30}),
                          bytes({0xE3, 0x32, 0x9A, 0x35}), bytes({0xE3, 0x32, 0x9A, 0x36}),
                          bytes({0xFE, 0x39, 0xFE, 0x39})})
        expectSame(s);
}

TEST(Gb18030, RandomMixedInputDecodesAsIconvDoes) {
    std::mt19937 rng(7);
    // Mostly high bytes, with digits and markup between, so that sequences break everywhere.
    const std::string alphabet =
        bytes({0x30, 0x35, 0x39, 0x40, 0x41, 0x7E, 0x7F, 0x80, 0x81, 0x84,
               0x90, 0xA1, 0xB0, 0xD6, 0xE3, 0xFE, 0xFF, '<',  '>',  0x00});
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), len(1, 24);
    for (int i = 0; i < 30000; ++i) {
        std::string s;
        for (size_t k = len(rng); k > 0; --k) s.push_back(alphabet[pick(rng)]);
        expectSame(s);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(Gb18030, PageTextKeepsMarkupAndChinese) {
    const std::string page = "<td>" + utf8ToGb18030("客户资金 现货白银") + "</td>\n";
    EXPECT_EQ(gb18030ToUtf8(page), "<td>客户资金 现货白银</td>\n");
}

}  // namespace
}  // namespace vantrell
