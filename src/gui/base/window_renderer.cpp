/*
 * Picks Qt Quick's software renderer unless QT_QUICK_BACKEND is set to something non-empty.
 */
#include "gui/base/window_renderer.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace vantrell {

void chooseWindowRenderer() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace vantrell
