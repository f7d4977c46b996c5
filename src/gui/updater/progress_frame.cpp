#include "gui/updater/progress_frame.h"

#include <algorithm>

#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace vantrell {
namespace {

QLabel* picture(QWidget* parent, const char* name, const QString& file, QRect geometry) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(QPixmap(file));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setGeometry(geometry);
    return l;
}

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
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(rect());

    Image3 = picture(Panel1, "Image3", ":/updater/images/background.png", Panel1->rect());
    Image3->setScaledContents(true);
    Image4 = picture(Panel1, "Image4", ":/updater/images/close.png", QRect(545, 0, 33, 33));
    Image4->setCursor(Qt::PointingHandCursor);
    Image4->installEventFilter(this);
    Image1 = picture(Panel1, "Image1", ":/updater/images/track.png", QRect(19, 224, 543, 41));
    Image2 = picture(Panel1, "Image2", ":/updater/images/bar.png", QRect(19, 224, 12, 41));

    Label1 = text(Panel1, "Label1", QStringLiteral("已下载:0M"), QPoint(56, 178));
    Label2 = text(Panel1, "Label2", QStringLiteral("文件共:1.1MB"), QPoint(232, 178));
    Label3 = text(Panel1, "Label3", QStringLiteral("下载速度:260kb/s"), QPoint(416, 178));
    Label4 = text(Panel1, "Label4", QString(), QPoint(19, 272));
    Label4->setGeometry(19, 272, 543, 20);
    Label4->setWordWrap(false);
}

void ProgressFrame::setPosition(int v) {
    bar_.setPosition(v);
    setBarWidth(bar_.width());
}

void ProgressFrame::setBarWidth(int w) {
    // The percentage can pass 100 through whole-number steps; the bar stops at the track's end.
    Image2->resize(std::clamp(w, 0, Image1->width()), Image2->height());
}

void ProgressFrame::apply(const ProgressView& view) {
    if (view.yixiazai) setYixiazai(QString::fromStdString(*view.yixiazai));
    if (view.zongdaxiao) setZongdaxiao(QString::fromStdString(*view.zongdaxiao));
    if (view.sudu) setSudu(QString::fromStdString(*view.sudu));
    if (view.barWidth) setBarWidth(*view.barWidth);
    for (QLabel* l : {Label1, Label2, Label3}) l->adjustSize();
}

void ProgressFrame::showReason(const QString& reason) {
    Label4->setText(reason);
    Label4->setToolTip(reason);
}

bool ProgressFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image4 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit closeClicked();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace vantrell
