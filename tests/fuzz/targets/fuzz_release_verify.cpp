#include <stdexcept>
#include <string>
#include <string_view>

#include "core/updater/manifest.h"
#include "core/updater/release_crypto.h"
#include "core/updater/release_verify.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runReleaseVerify(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // base64: whatever is accepted decodes to a size that matches; encoding round-trips.
    try {
        const std::string raw = base64Decode(in);
        FUZZ_CHECK(raw.size() <= in.size() / 4 * 3);
    } catch (const std::invalid_argument&) {
    }
    FUZZ_CHECK(base64Decode(base64Encode(in.empty() ? std::string_view("x") : in)) ==
               (in.empty() ? std::string_view("x") : in));
    // A manifest made of outside bytes is never accepted under a key its author does not hold.
    const Manifest m = splitManifest(in);
    bool accepted = true;
    try {
        verifyManifest(m, "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    } catch (const VerifyError&) {
        accepted = false;
    }
    FUZZ_CHECK(!accepted);
    try {
        (void)compareVersions(m.version(), "1.2");
        verifyNewer(m, "1");
    } catch (const std::invalid_argument&) {
    } catch (const VerifyError&) {
    }
    return 0;
}

}  // namespace vantrell::fuzz
