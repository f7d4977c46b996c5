#pragma once

#include <string>
#include <string_view>

namespace vantrell {

// The answer body as UTF-8 text, decoded by the task's encoding `zfj`: 2 is code page 54936
// (GB18030), any other value UTF-8 (invalid sequences replaced). The charset the answer
// declares is not consulted.
std::string decodeAnswer(std::string_view body, int zfj);

}  // namespace vantrell
