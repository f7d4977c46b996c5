/*
 * Chooses between GB18030 conversion and UTF-8 cleanup of the body by the encoding number alone.
 */
#include "collect/answer_decoding.h"

#include "collect/text_codec.h"

namespace vantrell {

std::string decodeAnswer(std::string_view body, int zfj) {
    return zfj == 2 ? gb18030ToUtf8(body) : sanitizeUtf8(body);
}

}  // namespace vantrell
