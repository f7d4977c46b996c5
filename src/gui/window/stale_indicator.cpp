#include "gui/window/stale_indicator.h"

#include "core/base/clock.h"
#include "core/collect/poll_health.h"
#include "gui/base/clock_date.h"
#include "gui/widgets/window_caption.h"
#include "gui/window/main_window.h"

namespace vantrell {

StaleIndicator::StaleIndicator(MainWindow& form, const PollHealth& health)
    : form_(form), health_(health) {
    connect(&timer_, &QTimer::timeout, this, &StaleIndicator::update);
    timer_.start(1000);
}

QString StaleIndicator::suffix(long long ageMs, const QString& lastTime) {
    if (ageMs <= 10000) return {};
    return QStringLiteral("  [数据已停止更新，最后更新 %1]").arg(lastTime);
}

void StaleIndicator::update() {
    const auto last = health_.lastAnswerMs();
    QString text;
    if (last) {
        const long long age = Clock::instance().steadyMs() - *last;
        const QString when = clockNow().addMSecs(-age).toString(QStringLiteral("hh:mm:ss"));
        text = suffix(age, when);
    }
    WindowCaption::setPart(&form_, QStringLiteral("stale"), text);
}

}  // namespace vantrell
