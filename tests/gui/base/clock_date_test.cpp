#include "gui/base/clock_date.h"

#include <QtTest>

#include "core/base/clock.h"

namespace vantrell {

class ClockDateTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { Clock::setInstance(nullptr); }

    // A clock that stands on a day gives that day and time to the window, to the millisecond.
    void dateAndTimeComeFromTheProgramsClock() {
        FixedClock clock{LocalDateTime{2026, 3, 2, 9, 31, 5, 250}};
        Clock::setInstance(&clock);
        QCOMPARE(clockToday(), QDate(2026, 3, 2));
        QCOMPARE(clockNow(), QDateTime(QDate(2026, 3, 2), QTime(9, 31, 5, 250)));
    }
};

}  // namespace vantrell

QTEST_GUILESS_MAIN(vantrell::ClockDateTest)
#include "clock_date_test.moc"
