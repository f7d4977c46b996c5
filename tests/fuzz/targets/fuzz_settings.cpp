#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/text_codec.h"
#include "core/settings/settings_store.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "temp_dir.h"

namespace vantrell::fuzz {
namespace {

// Keys whose values steer the monitor and the updater: a written value must never add or
// change one of them.
constexpr const char* kWatched[] = {"loginurl",  "dzbjingbao", "ipyujing",   "setyujing",
                                    "setsms",    "phoneno",    "dazijinedu", "updateurl",
                                    "updatekey", "version",    "smshost",    "mobileip"};

// The value as the file gives it back: blanks at both ends are not kept.
std::string trimmedValue(std::string_view v) {
    const auto b = v.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = v.find_last_not_of(" \t");
    return std::string(v.substr(b, e - b + 1));
}

}  // namespace

int runSettings(const std::uint8_t* data, std::size_t size) {
    // The bytes up to the first NUL are config.ini; the rest, as UTF-8 up to any further NUL,
    // is a value written to "smssign" (the settings tab's free text).
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    const std::string_view fileBytes = input.substr(0, nul);
    std::string value = "2";
    if (nul != std::string_view::npos) {
        value = sanitizeUtf8(input.substr(nul + 1));
        value = value.substr(0, value.find('\0'));
    }

    const auto file = processTempDir() / "config.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(fileBytes.data(), static_cast<std::streamsize>(fileBytes.size()));
    }
    try {
        SettingsStore store(file);
        for (const char* key : kWatched) (void)store.get(key);
        (void)store.get("web", "cjrl");
        (void)store.alarmFlags();
        std::vector<std::string> before;
        std::vector<bool> present;
        for (const char* key : kWatched) {
            before.push_back(store.get(key));
            present.push_back(store.has("config", key));
        }
        const std::string oldValue = store.get("smssign");

        bool refused = false;
        try {
            store.set("smssign", value);
        } catch (const std::invalid_argument&) {
            refused = true;
        }
        // Only a line break is refused: it would start a key of its own.
        FUZZ_CHECK(refused == (value.find_first_of("\r\n") != std::string::npos));

        SettingsStore reread(file);
        for (std::size_t i = 0; i < std::size(kWatched); ++i) {
            FUZZ_CHECK(reread.get(kWatched[i]) == before[i]);
            FUZZ_CHECK(reread.has("config", kWatched[i]) == present[i]);
        }
        if (!refused) FUZZ_CHECK(reread.get("smssign") == trimmedValue(value));
        if (refused) FUZZ_CHECK(reread.get("smssign") == oldValue);
    } catch (const std::runtime_error&) {
        // A file the reader refuses, or a file that cannot be written.
    }
    return 0;
}

}  // namespace vantrell::fuzz
