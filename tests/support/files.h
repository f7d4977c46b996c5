#pragma once

#include <filesystem>
#include <string>

namespace vantrell::testing {

// A file's bytes, or nothing for a file that is not there.
std::string readFile(const std::filesystem::path& file);

// Writes content as the file's whole bytes, making its folder when it is missing.
void writeFile(const std::filesystem::path& file, const std::string& content);

// A file under tests/fixtures, named from there: fixturePath("fuzz/cookie").
std::filesystem::path fixturePath(const std::string& name);

// The bytes of a file under tests/fixtures: fixture("collect/task10.html"). Throws when it is
// missing, so a test never runs on an empty page by mistake.
std::string fixture(const std::string& name);

}  // namespace vantrell::testing
