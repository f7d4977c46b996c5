/*
 * Turns the [console] settings section into a ConsolePlan. An empty listen setting gives a plan
 * with on false and no refusal. Otherwise the listen text is split by parseListenAddress and the
 * certificate and key paths are read. A refusal is set when the address is malformed, when only
 * one of cert and key is given, or when a non-loopback address would serve plain HTTP without
 * insecure=1.
 */
#include "core/console/console_settings.h"

#include <charconv>

#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {

std::optional<std::pair<std::string, int>> parseListenAddress(const std::string& text) {
    std::string host;
    std::string port;
    // Bracketed IPv6 form: "[::1]:8650" gives host "::1", the text between the brackets, and port
    // "8650".
    if (text.starts_with('[')) {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos) return std::nullopt;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        // Without brackets exactly one colon is allowed, so a bare IPv6 address such as "::1:80"
        // is refused rather than split at its last colon.
        if (colon == std::string::npos || text.find(':') != colon) return std::nullopt;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    int number = 0;
    const char* end = port.data() + port.size();
    const auto [ptr, ec] = std::from_chars(port.data(), end, number);
    // from_chars must consume the whole port text: "80x" stops at the x, so ptr != end rejects it,
    // and an empty port yields an error code.
    if (host.empty() || ec != std::errc() || ptr != end || number < 1 || number > 65535)
        return std::nullopt;
    return std::pair{host, number};
}

bool isLoopbackHost(const std::string& host) {
    // Matched on the text alone; no name is resolved, so only "localhost" counts among names.
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

ConsolePlan readConsolePlan(const SettingsStore& settings) {
    const auto get = [&settings](const char* key) {
        return settings.get(setting::kConsoleSection, key);
    };
    ConsolePlan plan;
    const std::string listen = get(setting::kConsoleListen);
    if (listen.empty()) return plan;
    plan.on = true;
    plan.publicUrl = get(setting::kConsolePublicUrl);
    const auto address = parseListenAddress(listen);
    if (!address) {
        plan.refusal = "[console] listen=" + listen + " 无效(应为 地址:端口,如 0.0.0.0:8650)";
        return plan;
    }
    plan.server.host = address->first;
    plan.server.port = address->second;
    plan.server.certFile = get(setting::kConsoleCert);
    plan.server.keyFile = get(setting::kConsoleKey);
    // Exactly one of the two being set is refused; both empty means plain HTTP, both set means
    // HTTPS.
    if (plan.server.certFile.empty() != plan.server.keyFile.empty()) {
        plan.refusal = "[console] cert 与 key 须同时设置";
        return plan;
    }
    // Passwords and session cookies must not cross a network in the clear.
    if (plan.server.certFile.empty() && !isLoopbackHost(plan.server.host) &&
        get(setting::kConsoleInsecure) != "1")
        plan.refusal = "[console] 未启动: " + listen +
                       " 不是本机地址,明文HTTP会泄露密码和会话;请设置 cert 和 key,"
                       "或设置 insecure=1";
    return plan;
}

}  // namespace vantrell
