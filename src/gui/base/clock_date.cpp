/*
 * Turns the program clock's local reading into Qt date and time values, so widgets see whatever
 * time tests set.
 */
#include "gui/base/clock_date.h"

#include "core/base/clock.h"

namespace vantrell {

QDate clockToday() {
    const LocalDateTime now = Clock::instance().now();
    return {now.year, now.month, now.day};
}

QDateTime clockNow() {
    const LocalDateTime now = Clock::instance().now();
    return {QDate(now.year, now.month, now.day),
            QTime(now.hour, now.minute, now.second, now.millisecond)};
}

}  // namespace vantrell
