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
    void setYixiazai(const QString& s) { Label1->setText(s); }
    void setZongdaxiao(const QString& s) { Label2->setText(s); }
    void setSudu(const QString& s) { Label3->setText(s); }

    // Applies what the download's notifications computed.
    void apply(const ProgressView& view);
    // Shows why the update stopped, in one line under the bar.
    void showReason(const QString& reason);

    // Named as the form's controls (their object names).
    // NOLINTBEGIN(readability-identifier-naming)
    QWidget* Panel1;
    QLabel* Image3;  // background
    QLabel* Image4;  // close picture
    QLabel* Image1;  // track
    QLabel* Image2;  // filled bar
    QLabel* Label1;  // downloaded
    QLabel* Label2;  // total
    QLabel* Label3;  // speed
    QLabel* Label4;  // failure reason
                     // NOLINTEND(readability-identifier-naming)

  signals:
    void closeClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setBarWidth(int w);

    ProgressBar bar_;
};

}  // namespace vantrell
