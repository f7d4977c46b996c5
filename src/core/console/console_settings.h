#pragma once

#include <optional>
#include <string>

#include "core/console/console_server.h"

namespace vantrell {

class SettingsStore;

// What [console] asks for: no console (empty listen), a server to start, or a refusal with the
// reason the log tells.
struct ConsolePlan {
    bool on = false;
    ConsoleServerOptions server;
    std::string publicUrl;
    std::string refusal;  // set: the console is not started, for this reason
};

ConsolePlan readConsolePlan(const SettingsStore& settings);

// "host:port" or "[v6]:port" → host and port (1..65535); empty when malformed.
std::optional<std::pair<std::string, int>> parseListenAddress(const std::string& text);

// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(const std::string& host);

}  // namespace vantrell
