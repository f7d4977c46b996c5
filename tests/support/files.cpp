/*
 * Reads and writes whole files in binary mode and locates fixtures under the VANTRELL_FIXTURES
 * folder set at build time.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vantrell::testing {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file leaves the stream failed, so the iterator range is empty and the result is
    // "".
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(VANTRELL_FIXTURES) / name;
}

std::string fixture(const std::string& name) {
    const auto file = fixturePath(name);
    // Checking for a regular file also makes a directory of that name throw, rather than read as
    // empty.
    if (!std::filesystem::is_regular_file(file))
        throw std::runtime_error("missing fixture " + name);
    return readFile(file);
}

}  // namespace vantrell::testing
