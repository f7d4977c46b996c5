#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrell {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent byte for byte (POST)
    std::string contentType;           // for POST
    long connectTimeoutMs = 30000;
    long readTimeoutMs = 30000;  // longest time without receiving any data
    bool followRedirects = true;
    std::string userAgent;
    // Called as data arrives: (received so far, total or -1 when unknown).
    std::function<void(std::int64_t, std::int64_t)> onProgress;
    // When set and true, the transfer stops with an Aborted error.
    const std::atomic<bool>* abort = nullptr;
    // Longest answer body held; a larger one ends the transfer with a TooLarge error. 0: none.
    std::int64_t maxBodyBytes = 0;
    // Longest time for the whole transfer, on top of readTimeoutMs. 0: none.
    long totalTimeoutMs = 0;
};

struct HttpResponse {
    long status = 0;
    std::string body;         // raw bytes
    std::string contentType;  // the Content-Type header, empty when none
};

class HttpError : public std::runtime_error {
  public:
    enum class Kind { Connect, Timeout, Status, Aborted, Other, TooLarge };
    HttpError(Kind kind, std::string message, long status = 0)
        : std::runtime_error(std::move(message)), kind_(kind), status_(status) {}
    Kind kind() const { return kind_; }
    long status() const { return status_; }

  private:
    Kind kind_;
    long status_;
};

// One blocking request on a fresh handle, http and https only (redirects too); no connection
// reuse, no cookie store. Throws
// HttpError for a failed transfer and for an answer with an HTTP error status (400 and up).
HttpResponse httpRequest(const HttpRequest& request);

}  // namespace vantrell
