/*
 * Anchors child widgets to their parent's sides. One AnchorKeeper per parent, found or created by
 * anchor(), records each child's design geometry and the parent's design size. On every resize of
 * the parent it recomputes each child's size from the parent's growth over that design size. Only
 * width and height change; the child's top-left stays at its design place.
 */
#include "gui/widgets/anchors.h"

#include <QEvent>
#include <QWidget>

namespace vantrell {

void anchor(QWidget* child, QSize designParent, int sides) {
    QWidget* parent = child->parentWidget();
    // Direct children only, so a keeper that belongs to a nested widget is never reused for this
    // parent.
    auto* keeper = parent->findChild<AnchorKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    if (!keeper) keeper = new AnchorKeeper(parent);
    keeper->add(child, designParent, sides);
}

void fillWithMargins(QWidget* child, QMargins margins) {
    const QSize size = child->parentWidget()->size();
    child->setGeometry(QRect(QPoint(0, 0), size).marginsRemoved(margins));
    anchor(child, size, AnchorLeft | AnchorTop | AnchorRight | AnchorBottom);
}

AnchorKeeper::AnchorKeeper(QWidget* parent) : QObject(parent), parent_(parent) {
    parent->installEventFilter(this);
}

void AnchorKeeper::add(QWidget* child, QSize designParent, int sides) {
    entries_.push_back({child, child->geometry(), designParent, sides});
    apply();
}

bool AnchorKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && event->type() == QEvent::Resize) apply();
    return false;
}

void AnchorKeeper::apply() {
    // Before the first layout a page has no size yet; keep the design places until it does.
    if (parent_->width() <= 0 || parent_->height() <= 0) return;
    const int dw = parent_->width() - 1;
    const int dh = parent_->height() - 1;
    for (const auto& e : entries_) {
        QRect r = e.design;
        // Example: a design parent 400 wide that is now 520 gives growW = 120, so a right-anchored
        // child designed 100 wide becomes 220. Shrinking below the design clamps the size at 0.
        const int growW = dw + 1 - e.designParent.width();
        const int growH = dh + 1 - e.designParent.height();
        if (e.sides & AnchorRight) r.setWidth(std::max(0, r.width() + growW));
        if (e.sides & AnchorBottom) r.setHeight(std::max(0, r.height() + growH));
        e.child->setGeometry(r);
    }
}

}  // namespace vantrell
