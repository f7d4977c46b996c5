#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/clock.h"

namespace vantrell {

// The weekly hours in which the market trades, in local time, to the minute.
//
// The text is a comma-separated list of items:
//   "Mon 08:00-Sat 04:00"  open from Monday 08:00 until Saturday 04:00 (may wrap past Sunday);
//   "!04:00-08:00"         closed every day from 04:00 until 08:00 (may cross midnight).
// Days are Mon Tue Wed Thu Fri Sat Sun, in any letter case. A minute is open when an open
// range holds it and no closed window does; without any open range the whole week is open.
// A range whose ends are equal spans the whole week (a window: the whole day).
class TradingHours {
  public:
    // Monday 08:00 to Saturday 04:00, closed daily 04:00 to 08:00.
    static constexpr std::string_view kStandard = "Mon 08:00-Sat 04:00, !04:00-08:00";
    static TradingHours standard();

    // The hours the text describes; none when it is malformed, with the reason in error.
    static std::optional<TradingHours> parse(std::string_view text, std::string* error = nullptr);

    bool open(const LocalDateTime& t) const;

  private:
    static constexpr int kMinutesPerWeek = 7 * 24 * 60;
    std::bitset<kMinutesPerWeek> open_;  // minute of the week from Monday 00:00
};

// 0 for Monday .. 6 for Sunday.
int weekdayIndex(const LocalDateTime& t);

}  // namespace vantrell
