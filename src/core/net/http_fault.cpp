/*
 * Turns an HttpError into one caller's wording, chosen by its kind; Status adds the status number,
 * and Connect adds the error's own text when connectDetail is set.
 */
#include "core/net/http_fault.h"

namespace vantrell {

std::string describe(const HttpError& error, const HttpFaultWords& words) {
    switch (error.kind()) {
        case HttpError::Kind::Connect:
            return words.connectDetail ? words.connect + error.what() : words.connect;
        case HttpError::Kind::Timeout:
            return words.timeout;
        case HttpError::Kind::Status:
            // A status wording of "HTTP " with a 503 gives "HTTP 503".
            return words.status + std::to_string(error.status());
        case HttpError::Kind::Aborted:
            return words.aborted;
        case HttpError::Kind::TooLarge:
            return words.tooLarge;
        case HttpError::Kind::Other:
            break;
    }
    return words.other.empty() ? std::string(error.what()) : words.other;
}

}  // namespace vantrell
