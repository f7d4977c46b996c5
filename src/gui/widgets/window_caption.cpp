/*
 * Keeps a window's caption as a base title followed by per-part suffixes, held in a hidden child
 * object that each call finds again by its object name. The base is the title the window had when
 * the first part reported. setPart replaces that part's suffix, or appends it for a new part, then
 * rebuilds the title from the base and every suffix in first-report order, and sets the title only
 * when it differs.
 */
#include "gui/widgets/window_caption.h"

#include <utility>
#include <vector>

#include <QObject>
#include <QWidget>

namespace vantrell {
namespace {

// Kept as a child of the window, so it lives and dies with it.
class CaptionParts : public QObject {
  public:
    explicit CaptionParts(QWidget* window) : QObject(window), base(window->windowTitle()) {
        setObjectName(kName);
    }
    static constexpr const char* kName = "vantrellCaptionParts";
    QString base;
    std::vector<std::pair<QString, QString>> parts;
};

}  // namespace

void WindowCaption::setPart(QWidget* window, const QString& part, const QString& suffix) {
    if (!window) return;
    // Searching only direct children under the fixed name finds the one holder per window; without
    // it, each call would make a new holder whose base would be the already-suffixed title.
    auto* parts = window->findChild<CaptionParts*>(CaptionParts::kName, Qt::FindDirectChildrenOnly);
    if (!parts) parts = new CaptionParts(window);
    bool found = false;
    for (auto& [name, text] : parts->parts)
        if (name == part) {
            text = suffix;
            found = true;
        }
    if (!found) parts->parts.emplace_back(part, suffix);
    // Rebuilding from the base each time means an empty suffix leaves the part's slot in place but
    // adds no text.
    QString title = parts->base;
    for (const auto& [name, text] : parts->parts) title += text;
    if (window->windowTitle() != title) window->setWindowTitle(title);
}

}  // namespace vantrell
