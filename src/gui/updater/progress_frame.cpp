/*
 * Lays out the updater's panel on a 580×308 frame from pictures and labels at fixed pixel places.
 * It keeps min, max and position in a ProgressBar and copies that bar's width onto the filled-bar
 * picture. apply() takes over the optional fields of a ProgressView. An event filter turns a
 * left-button release on the close picture into closeClicked.
 */
#include "gui/updater/progress_frame.h"

#include <algorithm>

#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace vantrell {
namespace {

// Each picture is aligned top-left at the geometry given. Its translucent background lets the
// panel's background show through.
QLabel* picture(QWidget* parent, const char* name, const QString& file, QRect geometry) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(QPixmap(file));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setGeometry(geometry);
    return l;
}

// A label is sized to its first caption only. Later texts need adjustSize again, which apply()
// does.
QLabel* text(QWidget* parent, const char* name, const QString& caption, QPoint at) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->move(at);
    l->adjustSize();
    return l;
}

}  // namespace

ProgressFrame::ProgressFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("progressFrame1");
    resize(580, 308);
    panel = new QWidget(this);
    panel->setObjectName("Panel1");
    // The panel covers the whole frame; this takes rect() after the resize above.
    panel->setGeometry(rect());

    background = picture(panel, "Image3", ":/updater/images/background.png", panel->rect());
    background->setScaledContents(true);
    closePicture = picture(panel, "Image4", ":/updater/images/close.png", QRect(545, 0, 33, 33));
    closePicture->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on the close picture are caught in eventFilter.
    closePicture->installEventFilter(this);
    track = picture(panel, "Image1", ":/updater/images/track.png", QRect(19, 224, 543, 41));
    // The bar starts 12 pixels wide at the track's spot. Being made after the track, it is drawn
    // over it.
    filledBar = picture(panel, "Image2", ":/updater/images/bar.png", QRect(19, 224, 12, 41));

    // These captions stay until the setters or apply() replace them.
    downloadedText = text(panel, "Label1", QStringLiteral("已下载:0M"), QPoint(56, 178));
    totalText = text(panel, "Label2", QStringLiteral("文件共:1.1MB"), QPoint(232, 178));
    speedText = text(panel, "Label3", QStringLiteral("下载速度:260kb/s"), QPoint(416, 178));
    reasonText = text(panel, "Label4", QString(), QPoint(19, 272));
    // The reason is kept to one line as wide as the track; the tooltip set in showReason carries
    // the full text.
    reasonText->setGeometry(19, 272, 543, 20);
    reasonText->setWordWrap(false);
}

void ProgressFrame::setPosition(int v) {
    bar_.setPosition(v);
    // The width comes from ProgressBar after the new position is stored there.
    setBarWidth(bar_.width());
}

void ProgressFrame::setBarWidth(int w) {
    // The percentage can pass 100 through whole-number steps; the bar stops at the track's end.
    filledBar->resize(std::clamp(w, 0, track->width()), filledBar->height());
}

void ProgressFrame::apply(const ProgressView& view) {
    // Only fields that are present are applied, so a view can update part of the panel.
    if (view.downloaded) setDownloaded(QString::fromStdString(*view.downloaded));
    if (view.total) setTotal(QString::fromStdString(*view.total));
    if (view.speed) setSpeed(QString::fromStdString(*view.speed));
    if (view.barWidth) setBarWidth(*view.barWidth);
    for (QLabel* l : {downloadedText, totalText, speedText}) l->adjustSize();
}

void ProgressFrame::showReason(const QString& reason) {
    reasonText->setText(reason);
    reasonText->setToolTip(reason);
}

bool ProgressFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == closePicture && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit closeClicked();
        // Returning true consumes the release, so the picture gets nothing further from it.
        return true;
    }
    // All other events and objects go on to QFrame's handling.
    return QFrame::eventFilter(watched, event);
}

}  // namespace vantrell
