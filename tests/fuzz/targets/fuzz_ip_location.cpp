/*
 * Picks a Content-Type from a fixed list by the first byte, decodes the rest through
 * IpLocationService::decodeAnswer and takes the place name with locationOf. Both results must
 * already be valid UTF-8, which sanitizeUtf8 leaves unchanged. Without a location field the answer
 * comes back whole; with one, the place holds no quote and is a substring of the answer.
 */
#include <string>

#include "core/base/text_codec.h"
#include "core/net/ip_location.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runIpLocation(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kTypes[] = {"",
                                         "application/json",
                                         "application/json; charset=utf-8",
                                         "text/html;charset=GBK",
                                         "text/plain; charset=gb18030",
                                         "text/plain; charset=ISO-8859-1",
                                         "text/plain; charset=\"latin1\"",
                                         "text/plain; charset=big5"};
    // Modulo eight, so a first byte of 0x09 picks the second entry, plain JSON.
    const std::string type = kTypes[data[0] % (sizeof kTypes / sizeof *kTypes)];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string answer = IpLocationService::decodeAnswer(body, type);
    // What the lists show is UTF-8, whatever the service sent.
    FUZZ_CHECK(sanitizeUtf8(answer) == answer);
    const std::string place = IpLocationService::locationOf(answer);
    FUZZ_CHECK(sanitizeUtf8(place) == place);
    if (answer.find("\"location\":\"") == std::string::npos) {
        FUZZ_CHECK(place == answer);
    } else {
        FUZZ_CHECK(place.find('"') == std::string::npos);
        FUZZ_CHECK(answer.find(place) != std::string::npos);
    }
    return 0;
}

}  // namespace vantrell::fuzz
