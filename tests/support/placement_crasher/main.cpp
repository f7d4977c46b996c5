// Runs a release's placement and ends the process on the spot, as a power cut would, before
// one step of one file. A fresh process of its own: forking a test that runs a server's
// threads could leave the child waiting for good on a lock one of them held.
//
//   placement-crasher <zip> <dest> <staging> <step> <file>
//
// Exits 0 when it ended at that step, 3 when the placement finished without getting there,
// 4 when it failed, 2 on a bad command line.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <unistd.h>

#include "core/updater/placement.h"
#include "core/updater/safe_extract.h"

int main(int argc, char** argv) {
    using namespace vantrell;
    if (argc != 6) {
        std::cerr << "usage: placement-crasher <zip> <dest> <staging> <step> <file>\n";
        return 2;
    }
    const int step = std::atoi(argv[4]);
    const std::size_t file = std::strtoul(argv[5], nullptr, 10);
    InstallOptions o;
    o.program = "Vantrell";
    o.version = "2";
    o.beforeStep = [&](PlacementStep s, std::size_t f) {
        if (static_cast<int>(s) == step && f == file) _exit(0);
    };
    try {
        extractArchive(argv[1], argv[2], argv[3], {}, nullptr, o);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 4;
    }
    return 3;
}
