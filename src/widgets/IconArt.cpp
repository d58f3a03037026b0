#include "widgets/IconArt.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "widgets/UiFonts.h"

namespace vth::art {

namespace {

const QColor kFrame(51, 110, 143);
const QColor kPanel(229, 229, 229);

QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QPen roundPen(const QColor& c, qreal width) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void thermometer(QPainter& p, const QRectF& box, const QColor& c) {
    const qreal cx = box.center().x();
    const qreal stemW = box.width() * 0.28;
    QPainterPath path;
    path.addRoundedRect(QRectF(cx - stemW / 2, box.top(), stemW, box.height() * 0.7), stemW / 2,
                        stemW / 2);
    const qreal bulb = box.width() * 0.5;
    path.addEllipse(QPointF(cx, box.bottom() - bulb / 2), bulb / 2, bulb / 2);
    p.setPen(roundPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(cx, box.bottom() - bulb / 2), bulb * 0.28, bulb * 0.28);
    p.drawRect(QRectF(cx - 1, box.top() + box.height() * 0.3, 2, box.height() * 0.5));
}

void drop(QPainter& p, const QRectF& box, const QColor& c) {
    QPainterPath path;
    const qreal cx = box.center().x();
    const qreal r = box.width() / 2;
    path.moveTo(cx, box.top());
    path.cubicTo(cx + r * 0.4, box.top() + box.height() * 0.3, box.right(), box.bottom() - r * 1.1,
                 box.right(), box.bottom() - r);
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 0, -180);
    path.cubicTo(box.left(), box.bottom() - r * 1.1, cx - r * 0.4, box.top() + box.height() * 0.3,
                 cx, box.top());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

void bell(QPainter& p, const QRectF& b, const QColor& c) {
    QPainterPath path;
    path.moveTo(b.left() + b.width() * 0.1, b.top() + b.height() * 0.78);
    path.quadTo(b.left() + b.width() * 0.22, b.top() + b.height() * 0.6,
                b.left() + b.width() * 0.22, b.top() + b.height() * 0.4);
    path.cubicTo(b.left() + b.width() * 0.22, b.top() + b.height() * 0.05,
                 b.right() - b.width() * 0.22, b.top() + b.height() * 0.05,
                 b.right() - b.width() * 0.22, b.top() + b.height() * 0.4);
    path.quadTo(b.right() - b.width() * 0.22, b.top() + b.height() * 0.6,
                b.right() - b.width() * 0.1, b.top() + b.height() * 0.78);
    path.closeSubpath();
    p.setPen(roundPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setBrush(c);
    p.drawEllipse(QPointF(b.center().x(), b.bottom() - b.height() * 0.1), b.width() * 0.09,
                  b.width() * 0.09);
}

void pictogram(QPainter& p, int id, const QRectF& b, const QColor& c) {
    p.setPen(roundPen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    const auto at = [&](qreal fx, qreal fy) {
        return QPointF(b.left() + fx * b.width(), b.top() + fy * b.height());
    };
    switch (id) {
        case 1000:
            thermometer(p, b.adjusted(4, 0, -4, 0), c);
            break;
        case 1001: {  // live wave over an axis
            QPainterPath wave;
            wave.moveTo(at(0.05, 0.55));
            for (int i = 1; i <= 24; ++i) {
                const qreal f = i / 24.0;
                wave.lineTo(at(0.05 + 0.9 * f, 0.55 - 0.3 * qSin(f * 2 * M_PI)));
            }
            p.drawPath(wave);
            p.drawLine(at(0.05, 0.95), at(0.95, 0.95));
            break;
        }
        case 1002: {  // history: bars and the trend through them
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            const qreal heights[] = {0.35, 0.6, 0.45, 0.8};
            for (int i = 0; i < 4; ++i)
                p.drawRect(QRectF(at(0.08 + i * 0.23, 1.0 - heights[i]),
                                  QSizeF(b.width() * 0.14, b.height() * heights[i])));
            break;
        }
        case 1003: {  // a table
            p.drawRoundedRect(QRectF(at(0.05, 0.1), at(0.95, 0.9)), 2, 2);
            for (qreal y : {0.37, 0.63}) p.drawLine(at(0.05, y), at(0.95, y));
            p.drawLine(at(0.38, 0.1), at(0.38, 0.9));
            break;
        }
        case 1004:
            bell(p, b, c);
            break;
        case 1005: {  // folded floor plan with a marker
            QPolygonF plan;
            plan << at(0.05, 0.25) << at(0.35, 0.1) << at(0.65, 0.25) << at(0.95, 0.1)
                 << at(0.95, 0.8) << at(0.65, 0.95) << at(0.35, 0.8) << at(0.05, 0.95);
            p.drawPolygon(plan);
            p.drawLine(at(0.35, 0.1), at(0.35, 0.8));
            p.drawLine(at(0.65, 0.25), at(0.65, 0.95));
            break;
        }
        case 1006: {  // gear
            const QPointF ctr = b.center();
            const qreal r = b.width() * 0.3;
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * M_PI / 4;
                p.drawLine(ctr + QPointF(qCos(a), qSin(a)) * r,
                           ctr + QPointF(qCos(a), qSin(a)) * (r + b.width() * 0.16));
            }
            p.drawEllipse(ctr, r, r);
            p.drawEllipse(ctr, r * 0.4, r * 0.4);
            break;
        }
        case 1007: {  // bell with a slider
            bell(p, QRectF(b.left(), b.top(), b.width() * 0.75, b.height() * 0.8), c);
            p.setPen(roundPen(c, 1.8));
            p.drawLine(at(0.05, 0.95), at(0.95, 0.95));
            p.setBrush(c);
            p.drawEllipse(at(0.72, 0.95), 2.4, 2.4);
            break;
        }
        case 1008: {  // person
            p.drawEllipse(at(0.5, 0.3), b.width() * 0.18, b.width() * 0.18);
            QPainterPath body;
            body.moveTo(at(0.12, 0.95));
            body.cubicTo(at(0.12, 0.55), at(0.88, 0.55), at(0.88, 0.95));
            p.drawPath(body);
            break;
        }
        case 1009: {  // lightning bolt
            QPolygonF bolt;
            bolt << at(0.6, 0.02) << at(0.2, 0.55) << at(0.48, 0.55) << at(0.38, 0.98)
                 << at(0.8, 0.42) << at(0.52, 0.42);
            p.setBrush(c);
            p.setPen(roundPen(c, 1.0));
            p.drawPolygon(bolt);
            break;
        }
        default:
            break;
    }
}

}  // namespace

const char* NavButtonLabel(int id) {
    switch (id) {
        case 1000:
            return "实时数据";
        case 1001:
            return "实时曲线";
        case 1002:
            return "历史曲线";
        case 1003:
            return "数据记录";
        case 1004:
            return "报警记录";
        case 1005:
            return "平面图";
        case 1006:
            return "设备管理";
        case 1007:
            return "报警设置";
        case 1008:
            return "用户管理";
        case 1009:
            return "一键功能";
        default:
            return "";
    }
}

QPixmap NavButton(int id, bool highlighted) {
    QImage img = canvas(kNavButtonWidth, kNavButtonHeight);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0.5, 0.5, kNavButtonWidth - 1, kNavButtonHeight - 1);
    QColor ink = Qt::white;
    if (highlighted) {
        QLinearGradient g(0, 0, 0, kNavButtonHeight);
        g.setColorAt(0, QColor(250, 250, 250));
        g.setColorAt(1, kPanel);
        p.setBrush(g);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        ink = kFrame;
    } else {
        p.setBrush(QColor(255, 255, 255, 28));
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    }
    p.drawRoundedRect(frame, 6, 6);
    pictogram(p, id, QRectF(14, 7, 21, 21), ink);
    p.setPen(ink);
    p.setFont(DesignFont(QStringLiteral("黑体"), 11));
    p.drawText(QRectF(44, 0, kNavButtonWidth - 50, kNavButtonHeight),
               Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(NavButtonLabel(id)));
    p.end();
    return QPixmap::fromImage(img);
}

namespace {
QImage roundButtonBase(int size) {
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.5));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return img;
}
}  // namespace

QPixmap MinimizeButton() {
    QImage img = roundButtonBase(40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(roundPen(Qt::white, 2.5));
    p.drawLine(QPointF(13, 24), QPointF(27, 24));
    p.end();
    return QPixmap::fromImage(img);
}

QPixmap ExitButton() {
    QImage img = roundButtonBase(40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(roundPen(Qt::white, 2.5));
    p.drawArc(QRectF(12, 12, 16, 16), 120 * 16, 300 * 16);  // power symbol
    p.drawLine(QPointF(20, 10), QPointF(20, 19));
    p.end();
    return QPixmap::fromImage(img);
}

QPixmap PageArrow(bool next) {
    QImage img = canvas(50, 50);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 220), 2));
    p.setBrush(kFrame);
    p.drawEllipse(QRectF(2, 2, 46, 46));
    p.setPen(roundPen(Qt::white, 4));
    p.setBrush(Qt::NoBrush);
    const qreal dir = next ? 1 : -1;
    QPolygonF chevron;
    chevron << QPointF(15, 25 - 5 * dir) << QPointF(25, 25 + 5 * dir) << QPointF(35, 25 - 5 * dir);
    p.drawPolyline(chevron);
    p.end();
    return QPixmap::fromImage(img);
}

void PaintAppIcon(QPainter& p, qreal size) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 64.0;
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, kFrame.lighter(130));
    g.setColorAt(1, kFrame);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(s, s, size - 2 * s, size - 2 * s), 12 * s, 12 * s);
    thermometer(p, QRectF(12 * s, 10 * s, 18 * s, 44 * s), Qt::white);
    drop(p, QRectF(34 * s, 24 * s, 18 * s, 26 * s), QColor(150, 220, 255));
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QImage img = canvas(size, size);
        QPainter p(&img);
        PaintAppIcon(p, size);
        p.end();
        icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}

}  // namespace vth::art
