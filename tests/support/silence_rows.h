#pragma once

#include <string>
#include <utility>

#include "core/journal/silence_row.h"

namespace vantrell::testing {

// A weekly silence of every alarm: days "1" (Monday) to "7", from and to "hh:mm".
inline SilenceRow weeklySilence(std::string days, std::string from, std::string to,
                                std::string reason = "结算", std::string by = "王五") {
    SilenceRow s;
    s.weekdays = std::move(days);
    s.dailyFrom = std::move(from);
    s.dailyTo = std::move(to);
    s.reason = std::move(reason);
    s.createdBy = std::move(by);
    s.createdAt = "2026-12-01 08:00:00";
    return s;
}

// A one-off silence of every alarm from starts up to ends ("yyyy-mm-dd hh:nn:ss").
inline SilenceRow oneOffSilence(std::string starts, std::string ends,
                                std::string reason = "大客户入金", std::string by = "李四") {
    SilenceRow s;
    s.startsAt = std::move(starts);
    s.endsAt = std::move(ends);
    s.reason = std::move(reason);
    s.createdBy = std::move(by);
    s.createdAt = s.startsAt;
    return s;
}

}  // namespace vantrell::testing
