#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/clock.h"

namespace vantrell {

// The request of one poll: the URL and the form lines, posted as joinParams(params).
struct TaskRequest {
    std::string url;
    std::vector<std::string> params;
    // The path of the back office's login address, where it sends a poll whose session has
    // expired; empty when unknown.
    std::string loginPath = {};
};

// Builds the request of task `index` for the back office at scheme://host with session id
// `aid`. The time stamp, today and the month come from `now` (local time taken as UTC for the
// Unix time). An index outside the catalogue gives an empty URL and no lines.
TaskRequest buildTaskRequest(int index, std::string_view scheme, std::string_view host,
                             std::string_view aid, const LocalDateTime& now);

// The form body that every poll posts: the lines joined with "&", leading and trailing control
// characters and blanks removed; nothing is encoded.
std::string joinParams(const std::vector<std::string>& params);

}  // namespace vantrell
