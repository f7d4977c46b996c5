#pragma once

#include <QDate>
#include <QDateTime>

namespace vantrell {

// Today's date by the program's clock (tests stand it on any day).
QDate clockToday();
// The local date and time now by the program's clock.
QDateTime clockNow();

}  // namespace vantrell
