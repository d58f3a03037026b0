#include "views/CVorn_TH_ID_Show_ChildDlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "link/Recorder.h"
#include "settings/CVorn_TH_IDSet_Dlg.h"
#include "widgets/UiFonts.h"

namespace vth {

namespace {

QColor qcolor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

constexpr const char* kNoPermission = "登录相关权限用户才能进行该操作！";
constexpr const char* kNoPermissionCaption = "没有权限！";

// GDI places text by the top-left corner of its line; so do we.
void textAt(QPainter& p, int x, int y, const QString& text) {
    p.drawText(QRect(x, y, tile::kCanvasWidth * 2, tile::kCanvasHeight),
               Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

CVorn_TH_ID_Show_ChildDlg::CVorn_TH_ID_Show_ChildDlg(Recorder& app, int tileIndex, QWidget* parent)
    : QWidget(parent), m_app(app), m_tileIndex(tileIndex) {
    setObjectName(QStringLiteral("tile%1").arg(tileIndex));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bkBitmapPath = ReadBackgroundBmp("IdShowDlgBk");
}

void CVorn_TH_ID_Show_ChildDlg::setPoint(int pointIndex) {
    m_pointIndex = (pointIndex >= 0 && pointIndex < kMaxPoints) ? pointIndex : -1;
    update();
}

TileContent CVorn_TH_ID_Show_ChildDlg::content() const {
    if (m_pointIndex < 0)
        return MakeTileContent(NoPointReading(), false);
    return MakeTileContent(ReadingOf(m_app.points()[static_cast<std::size_t>(m_pointIndex)],
                                     m_app.settings().LiveAlarmEnabled != 0),
                           true);
}

QImage CVorn_TH_ID_Show_ChildDlg::renderCanvas() const {
    using namespace tile;
    const TileContent c = content();
    QImage img(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(img.rect(), qcolor(kBack));
    QPainterPath title;
    title.addRoundedRect(
        QRectF(kTitleLeft, kTitleTop, kTitleRight - kTitleLeft, kTitleBottom - kTitleTop), 7.5,
        7.5);
    p.fillPath(title, qcolor(kTitleBar));
    p.fillRect(QRect(0, kFooterTop, kCanvasWidth, kCanvasHeight - kFooterTop), qcolor(kFooter));

    const QString kai = QStringLiteral("华文楷体");
    p.setFont(DesignFont(kai, kTitlePt));
    p.setPen(qcolor(kTitleText));
    textAt(p, c.titleX, kTitleY, QString::fromStdString(c.title));

    p.setFont(DesignFont(kai, kLabelPt));
    p.setPen(qcolor(kLabelText));
    textAt(p, kLabelX, kTempY, QStringLiteral("温度："));
    textAt(p, kUnitX, kTempY, QStringLiteral("℃"));
    textAt(p, kLabelX, kRhY, QStringLiteral("湿度："));
    textAt(p, kUnitX, kRhY, QStringLiteral("%"));

    if (c.showValues) {
        p.setFont(DesignFont(QStringLiteral("黑体"), kValuePt));
        p.setPen(qcolor(c.tempColour));
        textAt(p, kValueX, kTempY, QString::fromStdString(c.tempText));
        p.setPen(qcolor(c.rhColour));
        textAt(p, kValueX, kRhY, QString::fromStdString(c.rhText));
    }
    if (c.showFault) {
        p.setFont(DesignFont(kai, kFaultPt));
        p.setPen(qcolor(kFaultText));
        textAt(p, kFaultX, kFaultY, QString::fromUtf8(kFaultLine));
    }
    if (c.showAlarmOff) {
        p.setFont(DesignFont(kai, kAlarmOffPt));
        p.setPen(qcolor(kAlarm));
        textAt(p, kAlarmOffX, kAlarmOffY, QString::fromUtf8(kAlarmOffMark));
    }
    return img;
}

void CVorn_TH_ID_Show_ChildDlg::paintEvent(QPaintEvent*) {
    // Drawn off-screen at the canvas size and stretched in one go: no flicker, and the
    // drawing never depends on the tile's size.
    const QImage canvas = renderCanvas();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), canvas);
}

void CVorn_TH_ID_Show_ChildDlg::resizeEvent(QResizeEvent* event) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 12.5, 12.5);  // 25 × 25 corner ellipses
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

void CVorn_TH_ID_Show_ChildDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_app.UserLevel() == 0) {
        m_app.notifier().showMessage(kNoPermission, kNoPermissionCaption);
        return;
    }
    if (m_pointIndex < 0) {
        m_app.notifier().showMessage(tile::kNoDevice);
        return;
    }
    CVorn_TH_IDSet_Dlg dlg(m_app, m_pointIndex, window());
    dlg.exec();
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace vth
