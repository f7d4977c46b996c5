#include <fstream>
#include <stdexcept>
#include <string>

#include "core/settings/settings_store.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "temp_dir.h"

namespace vantrell::fuzz {

int runSettings(const std::uint8_t* data, std::size_t size) {
    const auto file = processTempDir() / "config.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        SettingsStore store(file);
        for (const char* key : {"loginurl", "dzbjingbao", "ipyujing", "setyujing", "setsms",
                                "phoneno", "dazijinedu", "updateurl", "smshost", "mobileip"})
            (void)store.get(key);
        (void)store.get("web", "cjrl");
        (void)store.has("config", "version");
        (void)store.alarmFlags();
        // A write keeps every other key of the file readable.
        const std::string before = store.get("phoneno");
        store.set("version", "2");
        SettingsStore reread(file);
        FUZZ_CHECK(reread.get("version") == "2");
        FUZZ_CHECK(reread.get("phoneno") == before);
    } catch (const std::runtime_error&) {
        // A file the reader refuses.
    }
    return 0;
}

}  // namespace vantrell::fuzz
