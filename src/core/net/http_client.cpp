/*
 * Performs one blocking HTTP or HTTPS request with libcurl. httpRequest configures a fresh easy
 * handle, and perform drives it through a private multi handle. The multi handle waits at most 50
 * ms at a time, so mustStop can check the caller's abort flag and the idle time-out between waits.
 * onData, onHeader and onProgress share one Transfer record, which collects the body, the last
 * Content-Type and the time of the last data. They also set the flags that httpRequest turns into
 * an HttpError kind after the handles are cleaned up.
 */
#include "core/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <mutex>

#include <curl/curl.h>

namespace vantrell {
namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// State shared by the callbacks and perform for one request. lastDataMs starts at request time, so
// the idle time-out also covers the wait for the first byte.
struct Transfer {
    const HttpRequest* request;
    CURL* curl = nullptr;
    HttpResponse response;
    std::int64_t lastDataMs = 0;
    std::int64_t received = 0;
    bool timedOut = false;
    bool aborted = false;
    bool tooLarge = false;
};

// A page of tens of megabytes is received into one buffer of its declared length, instead of
// being copied into ever larger ones as it arrives.
void reserveDeclaredLength(Transfer& t) {
    // 256 MiB, the most ever reserved in advance.
    constexpr std::int64_t kMostReserved = 256LL << 20;
    curl_off_t declared = -1;
    if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK)
        return;
    // With no body limit the cap is 256 MiB. Example: a declared 40 MB is reserved, while a
    // declared 300 MB reserves nothing and the body grows as data arrives.
    const std::int64_t cap = t.request->maxBodyBytes > 0 ? t.request->maxBodyBytes : kMostReserved;
    if (declared > 0 && declared <= std::min(cap, kMostReserved))
        t.response.body.reserve(static_cast<std::size_t>(declared));
}

size_t onData(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::int64_t cap = t->request->maxBodyBytes;
    // Checked before appending, so the body never exceeds the limit. Example: with a limit of
    // 1000, a body of 900 and a chunk of 200, the transfer stops.
    if (cap > 0 && static_cast<std::int64_t>(t->response.body.size() + size * n) > cap) {
        t->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    // Only on the first chunk, when the headers have arrived and any declared length is known.
    if (t->response.body.empty()) reserveDeclaredLength(*t);
    t->response.body.append(ptr, size * n);
    t->lastDataMs = nowMs();
    return size * n;
}

size_t onHeader(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line(ptr, size * n);
    // Each response in a redirect chain starts with a status line. Clearing here keeps only the
    // final answer's Content-Type, which is empty if that answer has none.
    if (line.rfind("HTTP/", 0) == 0) t->response.contentType.clear();  // next response
    const std::string key = "content-type:";
    // The name is matched case-insensitively on its first 13 characters. The value is trimmed of
    // spaces, tabs and the line end, and a blank value gives an empty type.
    if (line.size() > key.size()) {
        std::string head = line.substr(0, key.size());
        for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head == key) {
            auto v = line.substr(key.size());
            const auto b = v.find_first_not_of(" \t");
            const auto e = v.find_last_not_of(" \t\r\n");
            t->response.contentType = b == std::string::npos ? "" : v.substr(b, e - b + 1);
        }
    }
    return size * n;
}

// True when the transfer must end now: aborted by the caller, or no data for the read time-out.
bool mustStop(Transfer& t) {
    if (t.request->abort && t.request->abort->load()) t.aborted = true;
    // Both times come from the steady clock, so changes to the wall clock do not trigger the
    // time-out.
    if (nowMs() - t.lastDataMs > t.request->timeouts.idle.count()) t.timedOut = true;
    return t.aborted || t.timedOut;
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Only a grown byte count counts as data; repeated calls with the same count do not reset the
    // idle timer. A total of 0 is passed to onProgress as -1.
    if (dlnow != t->received) {
        t->received = dlnow;
        t->lastDataMs = nowMs();
        if (t->request->onProgress) t->request->onProgress(dlnow, dltotal > 0 ? dltotal : -1);
    }
    // A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return mustStop(*t) ? 1 : 0;
}

// Runs the transfer, waking at least every 50 ms: an abort (close of the monitor) and the read
// time-out take effect at once, not at libcurl's own pace of about one progress call a second.
CURLcode perform(CURL* curl, Transfer& t) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    CURLcode rc = CURLE_OK;
    for (int running = 1; running;) {
        // A failure of the multi interface itself is reported as CURLE_FAILED_INIT.
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (!running) break;
        // mustStop sets the flags that httpRequest checks first, so the rc given here matters only
        // when no flag is set.
        if (mustStop(t)) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    int left = 0;
    // When libcurl reports the easy handle done, its own result replaces rc.
    while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == curl) rc = m->data.result;
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return rc;
}

}  // namespace

HttpResponse httpRequest(const HttpRequest& request) {
    initCurlOnce();
    // An abort already requested fails before any handle is created.
    if (request.abort && request.abort->load())
        throw HttpError(HttpError::Kind::Aborted, "transfer aborted");
    CURL* curl = curl_easy_init();
    if (!curl) throw HttpError(HttpError::Kind::Other, "curl_easy_init failed");
    Transfer t{&request, curl, {}, nowMs()};
    curl_slist* headers = nullptr;
    // The header list must live until perform returns, and it is freed only after that.
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    if (request.method == "POST" && !request.contentType.empty())
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
    // No "Expect: 100-continue" round trip: the body goes out with the request.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // This libcurl also speaks file, gopher, smb and more: an address from outside may not
    // reach them, neither directly nor through a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (request.maxBodyBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxBodyBytes));
    if (request.timeouts.total != Timeouts::kNoLimit) {
        // Clamped because long may be narrower than 64 bits.
        const auto totalMs = std::min<std::int64_t>(request.timeouts.total.count(), LONG_MAX);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(totalMs));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // NOSIGNAL keeps libcurl from using signals for its time-outs, which is needed when requests
    // run off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const auto connectMs = std::min<std::int64_t>(request.timeouts.connect.count(), LONG_MAX);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 15L);
    // Each request opens and closes its own connection, so no connection is reused.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    if (!request.userAgent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy these fields, and request.body lives for the whole call.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = perform(curl, t);
    long status = 0;
    // The status is read even after a failure, but it is used only when no error is thrown.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* effectiveUrl = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effectiveUrl) == CURLE_OK && effectiveUrl)
        t.response.url = effectiveUrl;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // The order of checks sets the priority: an abort wins over everything. Too large covers both
    // the write callback's refusal and libcurl's own size limit. The idle time-out is checked
    // before the total time-out.
    if (t.aborted) throw HttpError(HttpError::Kind::Aborted, "transfer aborted");
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        throw HttpError(HttpError::Kind::TooLarge,
                        "answer larger than " + std::to_string(request.maxBodyBytes) + " bytes");
    if (rc == CURLE_UNSUPPORTED_PROTOCOL)
        throw HttpError(HttpError::Kind::Connect, "only http and https addresses are allowed");
    if (t.timedOut) throw HttpError(HttpError::Kind::Timeout, "read timed out");
    if (rc == CURLE_OPERATION_TIMEDOUT)
        throw HttpError(HttpError::Kind::Timeout, "transfer timed out");
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
        rc == CURLE_URL_MALFORMAT)
        throw HttpError(HttpError::Kind::Connect, curl_easy_strerror(rc));
    if (rc != CURLE_OK) throw HttpError(HttpError::Kind::Other, curl_easy_strerror(rc));
    // A 3xx answer that is not followed comes back as a normal response.
    if (status >= 400)
        throw HttpError(HttpError::Kind::Status, "HTTP/1.1 " + std::to_string(status), status);
    t.response.status = status;
    return std::move(t.response);
}

}  // namespace vantrell
