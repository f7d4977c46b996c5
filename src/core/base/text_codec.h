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
// Bytes in the charset a web answer declares (a lower-cased charsetOf value) as UTF-8. The GB
// family (gbk, gb2312, cp936...) is read as its superset GB18030, the Big5 names as Big5-HKSCS,
// cp950 and ISO-8859-1 as themselves; UTF-8, no charset and any other name are read as UTF-8.
// Invalid sequences become U+FFFD.
std::string declaredCharsetToUtf8(std::string_view bytes, std::string_view charset);

}  // namespace vantrell

namespace vantrell {
// How a back-office page encodes its answers ("zfj": 2 is GB18030, 1 is UTF-8).
enum class AnswerEncoding { Utf8, Gb18030 };

// A poll's answer body as text in the given encoding, whatever charset the answer declares.
std::string decodeAnswer(std::string_view body, AnswerEncoding encoding);
}  // namespace vantrell
