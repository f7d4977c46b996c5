#pragma once

#include <string>

#include "sim_server.h"

namespace vantrell::sim {

struct CommandLine {
    ServerOptions server;
    std::string dumpDir;  // --dump-pages: write the pages and exit
    bool help = false;
};

// Reads the command line; throws std::invalid_argument with a message for a bad one.
CommandLine parseCommandLine(int argc, char** argv);
const char* usageText();

}  // namespace vantrell::sim
