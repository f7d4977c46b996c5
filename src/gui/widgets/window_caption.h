#pragma once

#include <QString>

class QWidget;

namespace vantrell {

// The window caption shared by the parts that report in it (stale figures, unacknowledged
// alarms): the caption the window had when the first part reported, followed by each part's
// suffix in the order the parts first reported. An empty suffix removes the part's text.
class WindowCaption {
  public:
    static void setPart(QWidget* window, const QString& part, const QString& suffix);
};

}  // namespace vantrell
