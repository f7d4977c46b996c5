#include "core/base/marker_find.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantrell {
namespace {

// Whether the characters between the first and the last match, eight at a time; inline,
// since most candidates are short or differ early.
inline bool sameMiddle(const char* at, std::string_view needle) {
    const std::size_t end = needle.size() - 1;
    std::size_t k = 1;
    for (; k + 8 <= end; k += 8) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, at + k, 8);
        std::memcpy(&b, needle.data() + k, 8);
        if (a != b) return false;
    }
    for (; k < end; ++k)
        if (at[k] != needle[k]) return false;
    return true;
}

}  // namespace

std::size_t findMarker(std::string_view s, std::string_view needle, std::size_t from) {
    constexpr auto kNpos = std::string_view::npos;
    const std::size_t n = needle.size();
    if (n == 0) return from <= s.size() ? from : kNpos;
    if (s.size() < n || from > s.size() - n) return kNpos;
    const char* base = s.data();
    if (n == 1) {
        const void* p = std::memchr(base + from, needle[0], s.size() - from);
        return p ? static_cast<std::size_t>(static_cast<const char*>(p) - base) : kNpos;
    }
    const std::size_t lastStart = s.size() - n;
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[n - 1]);
    // Each block tests the starts i .. i + 15; the last-character load ends at most at the
    // text's last byte.
    for (; i + 15 <= lastStart; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + n - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (sameMiddle(base + i + bit, needle)) return i + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (base[i] == needle[0] && base[i + n - 1] == needle[n - 1] &&
            sameMiddle(base + i, needle))
            return i;
    }
    return kNpos;
}

}  // namespace vantrell
