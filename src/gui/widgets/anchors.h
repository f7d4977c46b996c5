#pragma once

#include <vector>

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace vantrell {

enum Anchor { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };

// Keeps a child's distances to the anchored sides of its parent as the parent resizes, from
// the child's design place inside a parent of the design size. Sides not anchored keep the
// child's size (left and top anchors are implied).
void anchor(QWidget* child, QSize designParent, int sides);

// Keeps `child` filling its parent inside the given margins (aligned to the client area).
void fillWithMargins(QWidget* child, QMargins margins);

class AnchorKeeper : public QObject {
    Q_OBJECT
  public:
    explicit AnchorKeeper(QWidget* parent);
    void add(QWidget* child, QSize designParent, int sides);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Entry {
        QWidget* child;
        QRect design;
        QSize designParent;
        int sides;
    };
    void apply();
    QWidget* parent_;
    std::vector<Entry> entries_;
};

}  // namespace vantrell
