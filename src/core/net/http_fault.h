#pragma once

#include <string>

#include "core/net/http_client.h"

namespace vantrell {

// How one caller words a failed transfer in its log and its records, kind by kind.
struct HttpFaultWords {
    std::string connect;  // followed by the error's own text when connectDetail is set
    bool connectDetail = false;
    std::string timeout;
    std::string status;  // followed by the HTTP status number
    std::string aborted;
    std::string tooLarge;
    std::string other;  // empty: the error's own text
};

// The text for `error` in the caller's words.
std::string describe(const HttpError& error, const HttpFaultWords& words);

}  // namespace vantrell
