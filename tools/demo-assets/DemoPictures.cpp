#include "DemoPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace vth::demo {

namespace {
const QColor kFrame(51, 110, 143);
}  // namespace

QImage TitleBackground() {
    QImage img(800, 130, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0.0, QColor(22, 62, 96));
    g.setColorAt(0.65, kFrame);
    g.setColorAt(1.0, QColor(38, 88, 120));
    p.fillRect(img.rect(), g);
    // Faint arcs on the right half, like isotherms on a chart.
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 18 + 4 * i), 1.2));
        QPainterPath arc;
        arc.moveTo(360 + i * 55, 130);
        arc.cubicTo(430 + i * 55, 40, 560 + i * 50, 10, 800, 20 + i * 14);
        p.drawPath(arc);
    }
    p.fillRect(QRect(0, 127, img.width(), 3), QColor(255, 255, 255, 40));
    return img;
}

QImage RealDataBackground() {
    QImage img(1000, 560, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel(6.5, 6.5, img.width() - 13, img.height() - 13);
    // Blue-grey, so the light grey tiles stand out from it.
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, QColor(212, 225, 236));
    g.setColorAt(1, QColor(186, 205, 222));
    p.setBrush(g);
    p.setPen(QPen(kFrame, 2));
    p.drawRoundedRect(panel, 12, 12);
    return img;
}

QImage WhiteBitmap() {
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

}  // namespace vth::demo
