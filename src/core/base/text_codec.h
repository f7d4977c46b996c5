#pragma once

#include <string>
#include <string_view>

namespace vantrell {

// Code page 54936 (GB18030) bytes to UTF-8. Invalid sequences become U+FFFD.
std::string gb18030ToUtf8(std::string_view bytes);
// UTF-8 to GB18030 bytes.
std::string utf8ToGb18030(std::string_view text);
// UTF-8 with invalid sequences replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);
// The charset parameter of a Content-Type value, lower-cased; empty when none.
std::string charsetOf(std::string_view contentType);

}  // namespace vantrell

namespace vantrell {
// How a back-office page encodes its answers ("zfj": 2 is GB18030, 1 is UTF-8).
enum class AnswerEncoding { Utf8, Gb18030 };

// A poll's answer body as text in the given encoding, whatever charset the answer declares.
std::string decodeAnswer(std::string_view body, AnswerEncoding encoding);
}  // namespace vantrell
