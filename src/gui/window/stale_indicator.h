#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;

namespace vantrell {

class PollHealth;
class MainWindow;

// Tells in the window caption when the one-second figures have stopped updating: the time of
// the last answer once it is more than 10 seconds old. While the back office answers with its
// login page, a red banner beside the page tabs, seen on every page, asks for a new sign-in;
// it goes when the session works again. The layout does not move.
class StaleIndicator : public QObject {
    Q_OBJECT
  public:
    StaleIndicator(MainWindow& form, const PollHealth& health);

    // The caption suffix for a last answer ageMs old; empty while the figures are fresh.
    static QString suffix(long long ageMs, const QString& lastTime);
    // The banner's text.
    static constexpr const char* kExpiredText = "会话已过期，请在登陆设置页重新登录";

    QLabel* banner() const { return banner_; }

  private:
    void update();

    MainWindow& form_;
    const PollHealth& health_;
    QLabel* banner_ = nullptr;  // owned by the page tabs
    QTimer timer_;
};

}  // namespace vantrell
