/*
 * Checks a silence before the journal takes it: first the reason, then either the weekly window or
 * the one-off window.
 */
#include "core/journal/silence_row.h"

#include <stdexcept>

#include "core/base/clock.h"

namespace vantrell {
namespace {

bool isClockTime(const std::string& t) {
    // Exactly two digits, ':', two digits, with hours below 24 and minutes below 60. Example:
    // "24:00" and "9:30" both fail.
    if (t.size() != 5 || t[2] != ':') return false;
    for (const std::size_t i : {0U, 1U, 3U, 4U})
        if (t[i] < '0' || t[i] > '9') return false;
    return std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(3, 2)) < 60;
}

}  // namespace

void checkSilence(const SilenceRow& row) {
    if (row.reason.empty()) throw std::invalid_argument("静音需要原因");
    // An empty weekdays string makes the row one-off; a weekly row's one-off fields are not
    // checked.
    if (row.weekly()) {
        for (const char d : row.weekdays)
            if (d < '1' || d > '7') throw std::invalid_argument("静音的星期不对: " + row.weekdays);
        if (!isClockTime(row.dailyFrom) || !isClockTime(row.dailyTo))
            throw std::invalid_argument("静音的时间不对: " + row.dailyFrom + "-" + row.dailyTo);
        return;
    }
    // Both times must parse. They are then compared as text, which follows time order for the
    // fixed-width "yyyy-mm-dd hh:nn:ss" layout, and an equal end fails.
    if (!parseDateTime(row.startsAt) || !parseDateTime(row.endsAt) || row.endsAt <= row.startsAt)
        throw std::invalid_argument("静音的时段不对: " + row.startsAt + " - " + row.endsAt);
}

}  // namespace vantrell
