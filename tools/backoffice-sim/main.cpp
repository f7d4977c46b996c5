// backoffice-sim: a simulated member back office on loopback, for the demo and the tests.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/standard_options.h"
#include "page_dump.h"
#include "sim_options.h"
#include "sim_server.h"

namespace {

// The signal handler sets this and the main loop polls it; volatile sig_atomic_t is the type a
// handler may write.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrell::sim;
    // answerHelpOrVersion runs before parseCommandLine, and when it returns a status the program
    // exits with that status.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto status =
            vantrell::answerHelpOrVersion(args, "backoffice-sim", usageText(), std::cout))
        return *status;
    CommandLine cl;
    try {
        cl = parseCommandLine(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "backoffice-sim: %s\n%s", e.what(), usageText());
        // Bad options exit with 2 and print the usage text; errors while the server runs exit with
        // 1.
        return 2;
    }
    if (cl.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    try {
        SimServer server(cl.server);
        // With a dump folder, the pages are written from the model's current state and the program
        // exits without listening.
        if (!cl.dumpDir.empty()) {
            dumpPages(server.model().snapshot(), server.clock().now(), cl.dumpDir);
            return 0;
        }
        const int port = server.start();
        std::printf("listening on http://127.0.0.1:%d\n", port);
        std::fflush(stdout);
        // The handlers are installed after the port is printed. The loop checks the flag every 100
        // ms and then stops the server.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        while (!stopRequested) {
            struct timespec ts {
                0, 100 * 1000 * 1000
            };
            nanosleep(&ts, nullptr);
        }
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "backoffice-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
