#include "core/base/text_codec.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <iconv.h>

namespace vantrell {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Converts with iconv; an invalid or truncated input sequence is replaced and skipped.
std::string convert(const char* to, const char* from, std::string_view in, std::string_view bad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    std::string out;
    out.reserve(in.size() * 3 / 2 + 16);
    char buf[4096];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        const size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip one byte of the bad sequence.
            out.append(bad);
            ++src;
            --left;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

namespace {

// The UTF-8 text of every two-byte GB18030 code (lead 0x81-0xFE, trail 0x40-0xFE), made once
// with iconv; an empty entry is a code that iconv refuses.
class TwoByteTable {
  public:
    TwoByteTable() {
        iconv_t cd = iconv_open("UTF-8", "GB18030");
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                Entry& e = entries_[index(lead, trail)];
                char* src = in;
                size_t left = 2;
                char* dst = e.utf8;
                size_t room = sizeof e.utf8;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0)
                    e.size = static_cast<unsigned char>(dst - e.utf8);
            }
        }
        iconv_close(cd);
    }
    // The UTF-8 text of lead+trail; empty when it is no character.
    std::string_view at(unsigned lead, unsigned trail) const {
        const Entry& e = entries_[index(lead, trail)];
        return {e.utf8, e.size};
    }

  private:
    struct Entry {
        char utf8[7] = {};
        unsigned char size = 0;
    };
    static size_t index(unsigned lead, unsigned trail) { return (lead - 0x81) * 256 + trail; }
    std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{126} * 256);
};

const TwoByteTable& twoByteTable() {
    static const TwoByteTable table;
    return table;
}

// The UTF-8 text of one four-byte code (rare on the pages: iconv each time); empty when iconv
// refuses it.
std::string fourByteCode(std::string_view code) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    char buf[16];
    char* src = const_cast<char*>(code.data());
    size_t left = code.size();
    char* dst = buf;
    size_t room = sizeof buf;
    const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
    iconv_close(cd);
    return ok ? std::string(buf, static_cast<size_t>(dst - buf)) : std::string();
}

bool isDigit(unsigned char c) { return c >= 0x30 && c <= 0x39; }

// The bytes before the first one at or above 0x80, eight at a time.
size_t asciiRun(const unsigned char* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

}  // namespace

// The pages are mostly ASCII markup: runs below 0x80 are copied as they are, two-byte codes come
// from a table, and only four-byte codes go through iconv. An invalid byte gives U+FFFD and the
// next byte is read afresh, as iconv's own reading does.
std::string gb18030ToUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    std::string out;
    out.reserve(n + n / 4 + 16);
    for (size_t i = 0; i < n;) {
        const size_t run = asciiRun(p + i, n - i);
        out.append(bytes.data() + i, run);
        i += run;
        if (i >= n) break;
        const unsigned lead = p[i];
        if (lead >= 0x81 && lead <= 0xFE && i + 1 < n) {
            const unsigned second = p[i + 1];
            if (isDigit(static_cast<unsigned char>(second))) {
                if (i + 3 < n) {
                    const std::string four = fourByteCode(bytes.substr(i, 4));
                    if (!four.empty()) {
                        out.append(four);
                        i += 4;
                        continue;
                    }
                }
            } else if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
                const std::string_view two = twoByteTable().at(lead, second);
                if (!two.empty()) {
                    out.append(two);
                    i += 2;
                    continue;
                }
            }
        }
        out.append(kReplacement);
        ++i;
    }
    return out;
}

std::string utf8ToGb18030(std::string_view text) { return convert("GB18030", "UTF-8", text, "?"); }

namespace {

// The length of the well-formed UTF-8 sequence at s[i] (shortest form, at most U+10FFFF, no
// surrogates), or 0 when the bytes there do not start one.
size_t sequenceAt(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    unsigned cp = 0;
    if (c < 0x80) {
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n >= s.size()) return 0;
    for (size_t k = 1; k <= n; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n + 1;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = sequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Not iconv: its UTF-8 reader passes code points above U+10FFFF through.
std::string sanitizeUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 16);
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = sequenceAt(bytes, i);
        if (n == 0) {
            out.append(kReplacement);  // one per byte of the bad sequence
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

namespace {

// Declared names, as browsers know them, and the iconv converter that reads each. Only these
// reach iconv: the name comes from the peer.
struct CharsetAlias {
    std::string_view declared;
    const char* iconvName;
};
constexpr CharsetAlias kCharsets[] = {
    {"gb18030", "GB18030"},       {"gbk", "GB18030"},           {"gb2312", "GB18030"},
    {"cp936", "GB18030"},         {"x-gbk", "GB18030"},         {"windows-936", "GB18030"},
    {"csgb2312", "GB18030"},      {"chinese", "GB18030"},       {"iso-ir-58", "GB18030"},
    {"big5", "BIG5-HKSCS"},       {"big5-hkscs", "BIG5-HKSCS"}, {"cn-big5", "BIG5-HKSCS"},
    {"csbig5", "BIG5-HKSCS"},     {"x-x-big5", "BIG5-HKSCS"},   {"cp950", "CP950"},
    {"iso-8859-1", "ISO-8859-1"}, {"iso8859-1", "ISO-8859-1"},  {"latin1", "ISO-8859-1"},
};

}  // namespace

std::string declaredCharsetToUtf8(std::string_view bytes, std::string_view charset) {
    for (const auto& alias : kCharsets)
        if (alias.declared == charset)
            return convert("UTF-8", alias.iconvName, bytes, kReplacement);
    return sanitizeUtf8(bytes);
}

std::string charsetOf(std::string_view contentType) {
    std::string lower(contentType);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto p = lower.find("charset=");
    if (p == std::string::npos) return {};
    auto v = lower.substr(p + 8);
    const auto e = v.find_first_of("; \t");
    if (e != std::string::npos) v = v.substr(0, e);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

}  // namespace vantrell

namespace vantrell {
std::string decodeAnswer(std::string_view body, AnswerEncoding encoding) {
    return encoding == AnswerEncoding::Gb18030 ? gb18030ToUtf8(body) : sanitizeUtf8(body);
}
}  // namespace vantrell
