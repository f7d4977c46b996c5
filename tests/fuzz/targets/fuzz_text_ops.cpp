/*
 * Runs the text helpers on the input. getSubstr on three NUL-separated pieces must return a view
 * inside the first piece, getInt a prefix of the input, and getIntPlain a text without commas.
 * toNumber must agree with tryNumber: it throws when tryNumber finds nothing and otherwise gives
 * the same value, NaN matching NaN. The GB18030 and UTF-8 decoders must all give valid UTF-8.
 */
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/base/text_codec.h"
#include "core/base/text_ops.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {
namespace {

// The next piece up to a NUL byte (or the end).
std::string_view nextPiece(std::string_view& rest) {
    const auto p = rest.find('\0');
    const std::string_view piece = rest.substr(0, p);
    rest = p == std::string_view::npos ? std::string_view{} : rest.substr(p + 1);
    return piece;
}

bool within(std::string_view part, std::string_view whole) {
    // Compares addresses, so equal text found elsewhere in memory fails; an empty view counts as
    // inside wherever it points.
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

int runTextOps(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view rest = input;
    const auto s = nextPiece(rest);
    const auto lstr = nextPiece(rest);
    const auto rstr = nextPiece(rest);
    FUZZ_CHECK(within(getSubstr(s, lstr, rstr), s));

    const std::string whole = getInt(input);
    FUZZ_CHECK(input.substr(0, whole.size()) == whole);
    FUZZ_CHECK(getIntPlain(input).find(',') == std::string::npos);

    const auto tried = tryNumber(input);
    try {
        const double v = toNumber(input);
        FUZZ_CHECK(tried.has_value());
        // v != v holds only for NaN, which compares unequal to itself.
        FUZZ_CHECK(v == *tried || (v != v && *tried != *tried));
        (void)formatGeneral(v);
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(!tried.has_value());
    }

    // The answer decoders that run before every parse.
    FUZZ_CHECK(isValidUtf8(gb18030ToUtf8(input)));
    FUZZ_CHECK(isValidUtf8(sanitizeUtf8(input)));
    FUZZ_CHECK(isValidUtf8(decodeAnswer(input, AnswerEncoding::Gb18030)));
    (void)charsetOf(input);
    return 0;
}

}  // namespace vantrell::fuzz
