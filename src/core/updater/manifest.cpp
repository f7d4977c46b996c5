#include "core/updater/manifest.h"

#include "core/base/text_codec.h"
#include "core/net/http_client.h"

namespace vantrell {

const std::string& Manifest::field(std::size_t i) const {
    static const std::string none;
    return i < list.size() ? list[i] : none;
}

std::string Manifest::archiveUrl() const { return trimControl(field(1)); }

Manifest splitManifest(std::string_view body) {
    Manifest m;
    std::size_t start = 0;
    while (start < body.size()) {
        const auto hash = body.find('#', start);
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

Manifest fetchManifest(const std::string& url, Timeouts timeouts) {
    HttpRequest req;
    req.url = url;
    req.timeouts = timeouts;
    req.followRedirects = false;
    const HttpResponse resp = httpRequest(req);
    if (resp.status < 200 || resp.status > 299)
        throw HttpError(HttpError::Kind::Status, "HTTP/1.1 " + std::to_string(resp.status),
                        resp.status);
    return splitManifest(sanitizeUtf8(resp.body));
}

}  // namespace vantrell
