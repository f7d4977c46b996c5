#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>

#include "core/updater/progress_bar.h"
#include "core/updater/progress_meter.h"

namespace vantrell {

// The updater's picture-based progress panel: background, close picture, the track with the
// filled bar over it, and the three texts (downloaded, total, speed).
class ProgressFrame : public QFrame {
    Q_OBJECT

  public:
    explicit ProgressFrame(QWidget* parent = nullptr);

    int max() const { return bar_.max(); }
    void setMax(int v) { bar_.setMax(v); }
    int min() const { return bar_.min(); }
    void setMin(int v) { bar_.setMin(v); }
    int position() const { return bar_.position(); }
    void setPosition(int v);
    void setDownloaded(const QString& s) { downloadedText->setText(s); }
    void setTotal(const QString& s) { totalText->setText(s); }
    void setSpeed(const QString& s) { speedText->setText(s); }

    // Applies what the download's notifications computed.
    void apply(const ProgressView& view);
    // Shows why the update stopped, in one line under the bar.
    void showReason(const QString& reason);

    // The panel's parts; their object names (`Panel1`, `Image1`…, `Label1`…) stay as the form's.
    QWidget* panel;          // Panel1
    QLabel* background;      // Image3
    QLabel* closePicture;    // Image4
    QLabel* track;           // Image1
    QLabel* filledBar;       // Image2
    QLabel* downloadedText;  // Label1
    QLabel* totalText;       // Label2
    QLabel* speedText;       // Label3
    QLabel* reasonText;      // Label4: why the update stopped

  signals:
    void closeClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setBarWidth(int w);

    ProgressBar bar_;
};

}  // namespace vantrell
