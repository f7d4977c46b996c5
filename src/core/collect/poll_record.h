#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrell {

// The result record of one poll. Which task fills which field is decided by its parser.
struct PollRecord {
    std::int32_t len = 0;
    std::vector<std::string> arrdata;                // row texts or values (tasks 20, 22, 30)
    std::vector<std::string> datainfo;               // summary cells (task 23)
    std::vector<std::vector<std::string>> listdata;  // cell texts per table row (tasks 10, 23)
    std::vector<double> listDouble;                  // totals (task 10)
    const nlohmann::json* jsonarr = nullptr;         // the answer's data array, not owned
    const nlohmann::json* dest1 = nullptr;           // filled by no task, not owned
};

}  // namespace vantrell
