/*
 * Paints list cells with right and bottom grid lines in the palette's Midlight colour, after the
 * normal cell painting, and fixes row height at the font height plus one pixel.
 */
#include "gui/widgets/grid_delegate.h"

#include <QPainter>

namespace vantrell {

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // save and restore keep the pen change from carrying over to the next cells painted with the
    // same painter.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(option.fontMetrics.height() + 1);
    return size;
}

}  // namespace vantrell
