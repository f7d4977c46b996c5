#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QWidget;

namespace vantrell {

// Builders for the window's controls: each creates one control with its object name and its
// place in pixels at 96 dpi, relative to its parent. A label without a size sizes itself to its
// text, as the form's auto-size labels do.

// The window's font: Tahoma 8 pt (11 pixels high); where Tahoma lacks the Chinese glyphs or is
// missing, a CJK sans-serif stands in.
QFont formFont(int pixelSize = 11, bool bold = false);
// Pixel height of a font given in points at 96 dpi (8 pt -> 11, 20 pt -> 27).
int pointsToPixels(int points);

QGroupBox* addGroupBox(QWidget* parent, const char* name, const QRect& place,
                       const QString& title = {});
QLabel* addLabel(QWidget* parent, const char* name, int x, int y, const QString& text = {});
QLabel* addLabel(QWidget* parent, const char* name, const QRect& place, const QString& text);
QLineEdit* addEdit(QWidget* parent, const char* name, const QRect& place, const QString& text = {});
QCheckBox* addCheckBox(QWidget* parent, const char* name, const QRect& place, const QString& text);
QPushButton* addButton(QWidget* parent, const char* name, const QRect& place, const QString& text);
// A report-style list view with grid lines; columns come from the item model attached later.
QTreeView* addListView(QWidget* parent, const char* name, const QRect& place);
// A report-style list view filling its group box, 2 pixels in from the sides and 15 from the
// top.
QTreeView* addListView(QGroupBox* box, const char* name);

}  // namespace vantrell
