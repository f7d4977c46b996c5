/*
 * Reads the [health] settings into HealthOptions, starting from its defaults and replacing each
 * one only when its text is usable. Each unusable value is logged with the default that stays in
 * force.
 */
#include "core/health/health_options.h"

#include <charconv>

#include "core/base/logger.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

// Parses whole seconds and returns milliseconds. Example: "90" gives 90000, while "90s", "0", "-5"
// or empty text fall back to fallbackMs.
std::int64_t secondsSetting(const SettingsStore& settings, const char* key, std::int64_t fallbackMs,
                            Logger& logger) {
    const std::string text = settings.get(setting::kHealthSection, key);
    long long s = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, s);
    // ptr == end rejects trailing characters. The one-year cap keeps s * 1000 far from overflow.
    if (ec == std::errc() && ptr == end && s > 0 && s < 86400LL * 365) return s * 1000;
    logger.log(std::string("[health] ") + key + "=" + text + " 无效(应为正整数秒),改用" +
               std::to_string(fallbackMs / 1000));
    return fallbackMs;
}

}  // namespace

HealthOptions readHealthOptions(const SettingsStore& settings, Logger& logger) {
    HealthOptions o;
    o.blindAfterMs = secondsSetting(settings, setting::kHealthBlindAfter, o.blindAfterMs, logger);
    o.quoteStaleMs = secondsSetting(settings, setting::kHealthQuoteStale, o.quoteStaleMs, logger);
    o.stationSilentMs =
        secondsSetting(settings, setting::kHealthStationSilent, o.stationSilentMs, logger);
    // The trading-hours text goes to TradingHours::parse.
    const std::string hours = settings.get(setting::kHealthSection, setting::kHealthTradingHours);
    std::string why;
    // On a parse failure o.hours keeps its default, TradingHours::standard(), which is why the log
    // names kStandard.
    if (auto parsed = TradingHours::parse(hours, &why))
        o.hours = *parsed;
    else
        logger.log("[health] tradinghours=" + hours + " 无效(" + why + "),改用" +
                   std::string(TradingHours::kStandard));
    return o;
}

}  // namespace vantrell
