/*
 * Keeps the window caption's "stale" part and the session banner in step with PollHealth, checking
 * both once a second from the timer started in the constructor. The caption shows when the last
 * answer came, once that answer is more than 10 seconds old. The banner sits in the page tabs'
 * top-right corner and shows only while the health reports an expired session.
 */
#include "gui/window/stale_indicator.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include "core/base/clock.h"
#include "core/collect/poll_health.h"
#include "gui/base/clock_date.h"
#include "gui/widgets/window_caption.h"
#include "gui/window/main_window.h"

namespace vantrell {

StaleIndicator::StaleIndicator(MainWindow& form, const PollHealth& health)
    : form_(form), health_(health) {
    // In the tab bar's corner: on every page, and no page moves when it comes or goes.
    QTabWidget* pages = form_.pageControl();
    banner_ = new QLabel(QString::fromUtf8(kExpiredText), pages);
    banner_->setObjectName("Label_sessionexpired");
    banner_->setStyleSheet(QStringLiteral(
        "QLabel { background: #d00000; color: white; font-weight: bold; padding: 0 12px; }"));
    // The banner takes the tab bar's own height, so showing it does not make the tab row taller.
    banner_->setFixedHeight(pages->tabBar()->sizeHint().height());
    banner_->hide();
    pages->setCornerWidget(banner_, Qt::TopRightCorner);
    connect(&timer_, &QTimer::timeout, this, &StaleIndicator::update);
    // One check per second, so the shown age is at most about a second behind.
    timer_.start(1000);
}

QString StaleIndicator::suffix(long long ageMs, const QString& lastTime) {
    // The boundary is inclusive: 10000 ms still counts as fresh and gives an empty suffix, while
    // 10001 ms gives the suffix.
    if (ageMs <= 10000) return {};
    return QStringLiteral("  [数据已停止更新，最后更新 %1]").arg(lastTime);
}

void StaleIndicator::update() {
    const auto last = health_.lastAnswerMs();
    QString text;
    // Before any answer has come, the text stays empty and the caption part is cleared.
    if (last) {
        const long long age = Clock::instance().steadyMs() - *last;
        // The age comes from the steady clock; the time shown is the current clock time less that
        // age.
        const QString when = clockNow().addMSecs(-age).toString(QStringLiteral("hh:mm:ss"));
        text = suffix(age, when);
    }
    WindowCaption::setPart(&form_, QStringLiteral("stale"), text);
    const bool expired = health_.sessionExpired();
    // Visibility is changed only when it differs from the wanted state, not on every tick.
    if (banner_->isHidden() == expired) banner_->setVisible(expired);
}

}  // namespace vantrell
