#pragma once

#include <QCoreApplication>

#include "gui/base/window_renderer.h"

namespace vantrell::testing {

// What a process that shows the window does before its QApplication exists: the charts and
// the quote page share one OpenGL context, and the renderer fits the screen.
inline void prepareWindowProcess() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    chooseWindowRenderer();
}

}  // namespace vantrell::testing
