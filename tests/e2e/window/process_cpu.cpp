/*
 * Reads CPU time and process trees from Linux /proc. statFields splits a stat line after its last
 * ')', so a command name with spaces does not shift the fields. cpuOf turns utime plus stime,
 * counted in clock ticks, into seconds. descendants maps every process to its parent, then walks
 * that map down from pid.
 */
#include "e2e/window/process_cpu.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace vantrell::e2e {
namespace {

// The fields of a /proc stat file after the command name, which may hold spaces.
std::vector<std::string> statFields(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // The last ')' is used because the name itself may hold one; for "12 (a b) S 1 …" the fields
    // are "S", "1", …
    const auto close = line.rfind(')');
    std::vector<std::string> fields;
    // A process that is gone reads as an empty line, giving no fields, so cpuOf returns 0.
    if (close == std::string::npos) return fields;
    std::istringstream rest(line.substr(close + 2));
    for (std::string f; rest >> f;) fields.push_back(f);
    return fields;
}

std::vector<std::string> statFields(int pid) {
    return statFields("/proc/" + std::to_string(pid) + "/stat");
}

double cpuOf(const std::vector<std::string>& f) {
    if (f.size() < 13) return 0;
    // utime and stime: the 14th and 15th fields of the line, 12th and 13th after the name.
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double cpuSeconds(int pid) { return cpuOf(statFields(pid)); }

double cpuSecondsExcept(int pid, const std::string& exceptThreads) {
    double s = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& t : std::filesystem::directory_iterator(tasks)) {
        std::string comm;
        std::getline(std::ifstream(t.path() / "comm"), comm);
        if (comm != exceptThreads) s += cpuOf(statFields((t.path() / "stat").string()));
    }
    return s;
}

std::vector<int> descendants(int pid) {
    std::multimap<int, int> children;  // parent → child
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        // Skips entries that are not process ids, such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto f = statFields(std::atoi(name.c_str()));
        // f[0] is the state and f[1] the parent pid.
        if (f.size() > 1) children.emplace(std::atoi(f[1].c_str()), std::atoi(name.c_str()));
    }
    std::vector<int> out;
    std::vector<int> todo{pid};
    // Depth-first with a stack; pid itself is never put in out.
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        const auto [from, to] = children.equal_range(p);
        for (auto it = from; it != to; ++it) {
            out.push_back(it->second);
            todo.push_back(it->second);
        }
    }
    return out;
}

}  // namespace vantrell::e2e
