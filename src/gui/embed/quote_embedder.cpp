/*
 * Connects two Qt panels to QuoteHosting. A button press hands hosting the panel's native window
 * id and its size in device pixels. A moved split bar or a resized panel refits both hosted
 * windows. A timer keeps looking for program 1's main window until hosting reports it found.
 * attach has to run before the presses: until then the panel pointers are null, so hosting gets
 * window id 0 and a 0×0 size. Once shutdown sets closed_, every later press, fit and poll returns
 * at once.
 */
#include "gui/embed/quote_embedder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSplitter>
#include <QWidget>

namespace vantrell {

namespace {

struct ClientSize {
    int width = 0;
    int height = 0;
};

// The panel's client area in device pixels, as the native window has it.
ClientSize clientSize(const QWidget* panel) {
    if (panel == nullptr) return {};
    const qreal ratio = panel->devicePixelRatioF();
    return {qRound(panel->width() * ratio), qRound(panel->height() * ratio)};
}

// winId() creates the widget's native window if it has none yet; a null panel maps to window id 0.
WindowId nativeId(QWidget* panel) {
    return panel == nullptr ? 0 : static_cast<WindowId>(panel->winId());
}

}  // namespace

// Uses the default hosting timing and looks for program 1's main window every 200 ms.
QuoteEmbedder::QuoteEmbedder(std::unique_ptr<WindowHost> host, MessageBox message, QObject* parent)
    : QuoteEmbedder(std::move(host), std::move(message), QuoteHosting::Timing{},
                    std::chrono::milliseconds(200), parent) {}

QuoteEmbedder::QuoteEmbedder(std::unique_ptr<WindowHost> host, MessageBox message,
                             QuoteHosting::Timing timing, std::chrono::milliseconds pollInterval,
                             QObject* parent)
    : QObject(parent),
      host_(std::move(host)),
      hosting_(*host_, timing),
      message_(std::move(message)) {
    poller_.setInterval(pollInterval);
    connect(&poller_, &QTimer::timeout, this, &QuoteEmbedder::poll);
}

QuoteEmbedder::~QuoteEmbedder() { poller_.stop(); }

void QuoteEmbedder::attach(QSplitter* quoteSplitter, QWidget* program1Panel,
                           QWidget* program2Panel) {
    program1Panel_ = program1Panel;
    program2Panel_ = program2Panel;
    if (quoteSplitter != nullptr) {
        // Only bar moves are connected here; panel resizes reach fitEmbeddedWindows through the
        // event filter installed below.
        connect(quoteSplitter, &QSplitter::splitterMoved, this, &QuoteEmbedder::fitEmbeddedWindows);
    }
    for (QWidget* panel : {program1Panel, program2Panel}) {
        if (panel != nullptr) panel->installEventFilter(this);
    }
}

void QuoteEmbedder::openQuoteProgram1(const QString& path) { press(1, path); }

void QuoteEmbedder::openQuoteProgram2(const QString& path) { press(2, path); }

void QuoteEmbedder::press(int n, const QString& path) {
    if (closed_) return;
    // A QPointer turns null once its panel is deleted, so a press after that passes id 0 and size
    // 0×0.
    QWidget* panel = n == 1 ? program1Panel_.data() : program2Panel_.data();
    const WindowId panelId = nativeId(panel);
    // The panel's native window must exist on the server before another connection uses it.
    QGuiApplication::sync();
    const ClientSize size = clientSize(panel);
    const QuoteHosting::Press result =
        hosting_.press(n, path.toStdString(), panelId, size.width, size.height);
    // An ignored press shows no message and starts no poller.
    if (result.ignored) return;
    if (result.failed && message_) {
        message_(QCoreApplication::applicationName().toStdString(),
                 "未找到行情软件" + path.toStdString());
    }
    // The terminal's main window may open only after a log-in or splash window; the poller
    // catches it. Not needed when this start already brought the main window in.
    if (n == 1 && !result.adopted && !pollOnce()) poller_.start();
}

bool QuoteEmbedder::pollOnce() {
    const ClientSize size = clientSize(program1Panel_);
    return hosting_.pollMainWindow(nativeId(program1Panel_), size.width, size.height);
}

void QuoteEmbedder::poll() {
    // Each tick stops the timer once the embedder is closed or the main window has been found.
    if (closed_ || pollOnce()) poller_.stop();
}

void QuoteEmbedder::fitEmbeddedWindows() {
    if (closed_) return;
    const ClientSize size2 = clientSize(program2Panel_);
    hosting_.fit(2, size2.width, size2.height);
    const ClientSize size1 = clientSize(program1Panel_);
    hosting_.fit(1, size1.width, size1.height);
}

bool QuoteEmbedder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize &&
        (watched == program1Panel_ || watched == program2Panel_)) {
        fitEmbeddedWindows();
    }
    // The event is only watched, never consumed; the panel still gets its resize.
    return QObject::eventFilter(watched, event);
}

void QuoteEmbedder::shutdown() {
    // A second shutdown call returns here, so hosting_.shutdown runs once.
    if (closed_) return;
    closed_ = true;
    poller_.stop();
    hosting_.shutdown();
}

}  // namespace vantrell
