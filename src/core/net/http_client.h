#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrell {

// How long a request waits: for the connection, and for any data once connected. Every
// network request of the monitor and the updater waits 30 s for each unless told otherwise.
// `total` bounds the whole transfer, so an answer that trickles cannot hold a request for
// ever; callers with a bound of their own use the lower of the two.
struct Timeouts {
    static constexpr std::chrono::milliseconds kNoLimit = std::chrono::milliseconds::max();

    std::chrono::milliseconds connect = std::chrono::seconds(30);
    std::chrono::milliseconds idle = std::chrono::seconds(30);  // longest time without data
    std::chrono::milliseconds total = kNoLimit;

    // This bound for the whole transfer, or the lower `total` already set.
    constexpr Timeouts withTotalAtMost(std::chrono::milliseconds bound) const {
        Timeouts t = *this;
        if (bound < t.total) t.total = bound;
        return t;
    }

    // The same bound for connection and idle time; no bound on the whole transfer.
    static constexpr Timeouts both(std::chrono::milliseconds bound) {
        return {bound, bound, kNoLimit};
    }
};

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent byte for byte (POST)
    std::string contentType;           // for POST
    Timeouts timeouts;
    bool followRedirects = true;
    std::string userAgent;
    // Called as data arrives: (received so far, total or -1 when unknown).
    std::function<void(std::int64_t, std::int64_t)> onProgress;
    // When set and true, the transfer stops with an Aborted error.
    const std::atomic<bool>* abort = nullptr;
    // Longest answer body held; a larger one ends the transfer with a TooLarge error. 0: none.
    std::int64_t maxBodyBytes = 0;
};

struct HttpResponse {
    long status = 0;
    std::string body;         // raw bytes
    std::string contentType;  // the Content-Type header, empty when none
    std::string url;          // the address that gave this answer, after any redirects
};

class HttpError : public std::runtime_error {
  public:
    enum class Kind { Connect, Timeout, Status, Aborted, Other, TooLarge };
    HttpError(Kind kind, const std::string& message, long status = 0)
        : std::runtime_error(message), kind_(kind), status_(status) {}
    Kind kind() const { return kind_; }
    long status() const { return status_; }

  private:
    Kind kind_;
    long status_;
};

// One blocking request on a fresh handle, http and https only (redirects too); no connection
// reuse, no cookie store. Throws HttpError for a failed transfer and for an answer with an HTTP
// error status (400 and up).
HttpResponse httpRequest(const HttpRequest& request);

}  // namespace vantrell
