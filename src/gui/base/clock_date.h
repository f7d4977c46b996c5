#pragma once

#include <QDate>

namespace vantrell {

// Today's date by the program's clock (tests stand it on any day).
QDate clockToday();

}  // namespace vantrell
