#pragma once

#include <QProxyStyle>

namespace vantrell {

// Group boxes as the form was designed: the frame's top line runs through the middle of the
// caption, which sits 8 pixels in from the left, so the designed places of a box's contents
// (measured from the box's outer top-left corner) keep clear of the caption.
class GroupBoxStyle : public QProxyStyle {
    Q_OBJECT
  public:
    // One instance for the application.
    static GroupBoxStyle* instance();

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override;
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* widget) const override;
};

}  // namespace vantrell
