#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/http_client.h"

namespace vantrell {

// The update manifest `up.inf`: "version#archive address#program[#sha256 hex#signature]".
struct Manifest {
    std::vector<std::string> list;  // the fields, as split

    bool empty() const { return list.empty(); }
    // Field i, or empty when the manifest has fewer fields.
    const std::string& field(std::size_t i) const;
    // Field 0: the release's version.
    const std::string& version() const { return field(0); }
    // Field 1 with blanks and control characters (codes up to 32) trimmed from both ends.
    std::string archiveUrl() const;
    // Field 2, unchanged: the program to start, relative to the installation folder.
    const std::string& program() const { return field(2); }
    // Fields 0 to 2 all present.
    bool complete() const { return list.size() >= 3; }
};

// Splits at every "#": an empty field between two "#" counts, an empty remainder after the
// last "#" (or an empty body) gives no field.
Manifest splitManifest(std::string_view body);

// Blanks and control characters (codes up to 32) trimmed from both ends.
std::string trimControl(std::string_view s);

// Compares two versions as dotted numbers ("1.10" > "1.9", "2" == "2.0"): negative, zero or
// positive. Throws std::invalid_argument for a text that is not digits separated by dots.
int compareVersions(std::string_view a, std::string_view b);

// The largest manifest read; a longer answer is refused.
constexpr std::int64_t kManifestMaxBytes = 64 * 1024LL;
// The longest the manifest request takes, so a trickling server cannot hold it.
constexpr std::chrono::milliseconds kManifestMaxTime = std::chrono::minutes(1);

// GET the manifest: given time-outs (the whole transfer at most kManifestMaxTime), http or
// https only, no redirects, at most kManifestMaxBytes, the body decoded as UTF-8 (invalid
// sequences replaced). `abort`, when set, ends the transfer. Throws HttpError when
// unreachable, too large or answered with a non-2xx status.
Manifest fetchManifest(const std::string& url, Timeouts timeouts,
                       const std::atomic<bool>* abort = nullptr);

}  // namespace vantrell
