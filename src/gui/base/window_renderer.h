#pragma once

namespace vantrell {

// Call before the QApplication is made. The browser pages are drawn by Qt Quick's software
// renderer unless QT_QUICK_BACKEND names another: with the OpenGL one, every repaint of any
// widget in the window composes the whole window through OpenGL, which on the desks' remote
// desktops and virtual machines (no GPU) is a software rasterizer pass over the whole screen
// for each changed list cell. The pages are plain documents; software drawing suits them.
void chooseWindowRenderer();

}  // namespace vantrell
