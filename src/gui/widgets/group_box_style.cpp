/*
 * A proxy style that lays out and draws group boxes itself and passes every other control to the
 * base style. subControlRect places the caption, frame and contents. drawComplexControl uses those
 * rectangles to draw a two-tone frame and paints the caption over the frame's top line. instance()
 * hands out one style parented to the application, so it lives as long as qApp.
 */
#include "gui/widgets/group_box_style.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

namespace vantrell {

GroupBoxStyle* GroupBoxStyle::instance() {
    // QPointer turns null if the style is destroyed, and the next call then creates a fresh one.
    static QPointer<GroupBoxStyle> style;
    if (!style) {
        style = new GroupBoxStyle;
        style->setParent(qApp);
    }
    return style;
}

QRect GroupBoxStyle::subControlRect(ComplexControl cc, const QStyleOptionComplex* opt,
                                    SubControl sc, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
    if (cc != CC_GroupBox || !box) return QProxyStyle::subControlRect(cc, opt, sc, widget);
    const QFontMetrics& fm = opt->fontMetrics;
    const bool titled = !box->text.isEmpty();
    // With an 11-pixel font height, top is 5, so the frame's top line runs through the caption's
    // middle. Boxes without a title frame from row 0.
    const int top = titled ? fm.height() / 2 : 0;
    switch (sc) {
        case SC_GroupBoxLabel:
            // Example: a caption 40 pixels wide gives a label rectangle 44 wide starting at x 8,
            // leaving 2 pixels on each side of the centred text.
            return titled ? QRect(8, 0, fm.horizontalAdvance(box->text) + 4, fm.height()) : QRect();
        case SC_GroupBoxFrame:
            return opt->rect.adjusted(0, top, 0, 0);
        case SC_GroupBoxContents:
            return opt->rect.adjusted(1, titled ? fm.height() : 1, -1, -1);
        default:
            return QProxyStyle::subControlRect(cc, opt, sc, widget);
    }
}

void GroupBoxStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt,
                                       QPainter* p, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
    if (cc != CC_GroupBox || !box) return QProxyStyle::drawComplexControl(cc, opt, p, widget);
    const QRect frame = subControlRect(cc, opt, SC_GroupBoxFrame, widget);
    p->save();
    p->setPen(opt->palette.color(QPalette::Mid));
    // A Mid outer rectangle with a Light one a pixel inside gives an etched line. The -1
    // adjustments are needed because drawRect with a one-pixel pen covers one pixel more than the
    // rectangle's width and height.
    p->drawRect(frame.adjusted(0, 0, -1, -1));
    p->setPen(opt->palette.color(QPalette::Light));
    p->drawRect(frame.adjusted(1, 1, -2, -2));
    if (!box->text.isEmpty()) {
        const QRect label = subControlRect(cc, opt, SC_GroupBoxLabel, widget);
        // Filling with the window colour erases the frame line behind the caption before the text
        // is drawn.
        p->fillRect(label, opt->palette.window());
        proxy()->drawItemText(p, label, Qt::AlignCenter | Qt::TextShowMnemonic, opt->palette,
                              opt->state & State_Enabled, box->text, QPalette::WindowText);
    }
    p->restore();
}

}  // namespace vantrell
