#pragma once

#include <QStyledItemDelegate>

namespace vantrell {

// Draws a cell as usual, then its right and bottom grid lines, as a report list view with grid
// lines shows them.
class GridDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Rows as compact as a report list view's: the font's height plus one pixel.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vantrell
