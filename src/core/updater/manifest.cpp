/*
 * Fetches and parses the update manifest and compares dotted versions. fetchManifest makes a
 * bounded GET, rejects non-2xx statuses, repairs the body as UTF-8 and hands it to splitManifest,
 * which cuts it at each '#'. trimControl and compareVersions serve callers that check the fields.
 */
#include "core/updater/manifest.h"

#include <algorithm>
#include <stdexcept>

#include "core/base/text_codec.h"
#include "core/net/http_client.h"

namespace vantrell {

const std::string& Manifest::field(std::size_t i) const {
    // A static empty string lets field return a reference even for a missing index, valid for the
    // whole run.
    static const std::string none;
    return i < list.size() ? list[i] : none;
}

std::string Manifest::archiveUrl() const { return trimControl(field(1)); }

Manifest splitManifest(std::string_view body) {
    Manifest m;
    std::size_t start = 0;
    while (start < body.size()) {
        const auto hash = body.find('#', start);
        // No further '#': the rest is the last field. When the body ends right after a '#', the
        // loop stops without adding an empty field.
        if (hash == std::string_view::npos) {
            m.list.emplace_back(body.substr(start));
            break;
        }
        m.list.emplace_back(body.substr(start, hash - start));
        start = hash + 1;
    }
    return m;
}

std::string trimControl(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return std::string(s.substr(b, e - b));
}

namespace {

// The dotted parts without leading zeros; throws for anything but digits and single dots.
std::vector<std::string_view> versionParts(std::string_view v) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto dot = v.find('.', start);
        std::string_view part =
            v.substr(start, dot == std::string_view::npos ? v.npos : dot - start);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos)
            throw std::invalid_argument("not a dotted version: " + std::string(v));
        while (part.size() > 1 && part.front() == '0') part.remove_prefix(1);
        out.push_back(part);
        if (dot == std::string_view::npos) return out;
        start = dot + 1;
    }
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
    const auto pa = versionParts(a), pb = versionParts(b);
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // A missing part counts as 0, so "2" equals "2.0.0".
        const std::string_view x = i < pa.size() ? pa[i] : "0", y = i < pb.size() ? pb[i] : "0";
        // Numbers of any length: the longer one is larger, equal lengths compare as text.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        // Digit strings of equal length order as text: "19" against "10" is decided by the second
        // digit.
        if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

Manifest fetchManifest(const std::string& url, Timeouts timeouts, const std::atomic<bool>* abort) {
    HttpRequest req;
    req.url = url;
    req.timeouts = timeouts.withTotalAtMost(kManifestMaxTime);
    req.maxBodyBytes = kManifestMaxBytes;
    // Redirects are refused, so the answer comes only from the given address.
    req.followRedirects = false;
    req.abort = abort;
    const HttpResponse resp = httpRequest(req);
    if (resp.status < 200 || resp.status > 299)
        throw HttpError(HttpError::Kind::Status, "HTTP/1.1 " + std::to_string(resp.status),
                        resp.status);
    return splitManifest(sanitizeUtf8(resp.body));
}

}  // namespace vantrell
