#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace vantrell {

class PollHealth;
class MainWindow;

// Tells in the window caption when the one-second figures have stopped updating: the time of
// the last answer once it is more than 10 seconds old. The layout does not move.
class StaleIndicator : public QObject {
    Q_OBJECT
  public:
    StaleIndicator(MainWindow& form, const PollHealth& health);

    // The caption suffix for a last answer ageMs old; empty while the figures are fresh.
    static QString suffix(long long ageMs, const QString& lastTime);

  private:
    void update();

    MainWindow& form_;
    const PollHealth& health_;
    QTimer timer_;
};

}  // namespace vantrell
