/*
 * Creates the form's controls at fixed pixel places and gives them a shared look. That look is the
 * font with CJK fallbacks, GroupBoxStyle for group boxes, and list views set up as flat,
 * non-editable, row-selecting tables drawn by GridDelegate. The group-box overload of addListView
 * builds the view without a place. It then lets fillWithMargins size the view and keep it filling
 * the box as the box resizes.
 */
#include "gui/widgets/form_widgets.h"

#include <cmath>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "gui/widgets/anchors.h"
#include "gui/widgets/grid_delegate.h"
#include "gui/widgets/group_box_style.h"

namespace vantrell {

QFont formFont(int pixelSize, bool bold) {
    QFont f;
    f.setFamilies(
        {"Tahoma", "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Microsoft YaHei", "SimSun"});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// 8 pt: 8 × 96 / 72 = 10.67, rounded to 11; 20 pt: 26.67, rounded to 27.
int pointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QGroupBox* addGroupBox(QWidget* parent, const char* name, const QRect& place,
                       const QString& title) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    g->setStyle(GroupBoxStyle::instance());
    g->setGeometry(place);
    return g;
}

QLabel* addLabel(QWidget* parent, const char* name, int x, int y, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Plain text, so a value containing markup is shown as written rather than rendered.
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    // Sizes to the text in the current font; a later font or text change needs another adjustSize,
    // as ModelView::showLabel does.
    l->adjustSize();
    return l;
}

QLabel* addLabel(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stand-in font is taller than Tahoma: never cut a text off at its design size.
    l->setGeometry(QRect(place.topLeft(), place.size().expandedTo(l->sizeHint())));
    return l;
}

QLineEdit* addEdit(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(place);
    return e;
}

QCheckBox* addCheckBox(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setGeometry(place);
    return c;
}

QPushButton* addButton(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}

QTreeView* addListView(QGroupBox* box, const char* name) {
    auto* v = addListView(box, name, QRect());
    fillWithMargins(v, {2, 15, 2, 2});
    return v;
}

QTreeView* addListView(QWidget* parent, const char* name, const QRect& place) {
    auto* v = new QTreeView(parent);
    v->setObjectName(name);
    // The null QRect passed by the group-box overload is not valid, so the geometry is left to
    // fillWithMargins.
    if (place.isValid()) v->setGeometry(place);
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    v->setUniformRowHeights(true);
    v->setSortingEnabled(false);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setItemDelegate(new GridDelegate(v));
    v->header()->setStretchLastSection(false);
    v->header()->setSectionsMovable(false);
    v->header()->setSectionsClickable(true);
    // A zero minimum lets the narrow widths from listColumns be applied as given rather than
    // raised to the header's default minimum.
    v->header()->setMinimumSectionSize(0);
    // One text line plus 3 pixels, in step with GridDelegate's rows of font height plus 1.
    v->header()->setFixedHeight(v->fontMetrics().height() + 3);
    return v;
}

}  // namespace vantrell
