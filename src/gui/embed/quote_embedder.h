#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/embed/quote_hosting.h"
#include "core/embed/window_host.h"

class QSplitter;
class QWidget;

namespace vantrell {

// The quote-program panels of "监控": the handlers of "打开行情软件1" / "打开行情软件2", the
// embedded windows following the split bar, and their end when the main window closes.
class QuoteEmbedder : public QObject {
    Q_OBJECT
  public:
    // Shows a message box with a caption and a text.
    using MessageBox = std::function<void(std::string caption, std::string text)>;

    QuoteEmbedder(std::unique_ptr<WindowHost> host, MessageBox message, QObject* parent = nullptr);
    QuoteEmbedder(std::unique_ptr<WindowHost> host, MessageBox message, QuoteHosting::Timing timing,
                  std::chrono::milliseconds pollInterval, QObject* parent = nullptr);
    ~QuoteEmbedder() override;

    // Binds the split area and its two panels: the panels host the programs' windows, and the
    // embedded windows follow them whenever the bar moves or a panel changes size.
    void attach(QSplitter* quoteSplitter, QWidget* program1Panel, QWidget* program2Panel);

    // "打开行情软件1" / "打开行情软件2" with the text of the quote-program edits: starts the
    // program and hosts its window in the panel.
    void openQuoteProgram1(const QString& path);
    void openQuoteProgram2(const QString& path);
    // Both embedded windows take their panels' client sizes.
    void fitEmbeddedWindows();
    // Close-time shutdown; called once from the main window's close.
    void shutdown();

    // Program 1's poller is looking for the terminal's main window.
    bool polling() const { return poller_.isActive(); }
    const QuoteHosting& hosting() const { return hosting_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void press(int n, const QString& path);
    bool pollOnce();
    void poll();

    std::unique_ptr<WindowHost> host_;
    QuoteHosting hosting_;
    MessageBox message_;
    QPointer<QWidget> program1Panel_;
    QPointer<QWidget> program2Panel_;
    QTimer poller_;
    bool closed_ = false;
};

}  // namespace vantrell
