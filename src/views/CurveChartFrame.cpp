#include "views/CurveChartFrame.h"

#include <QPainter>
#include <QPainterPath>

namespace vth {

namespace {
QRect toQRect(const RealtimeCurve::PlotRect& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.width(), r.height()));
}
}  // namespace

CurveChartFrame::CurveChartFrame(QWidget* parent)
    : QWidget(parent), m_plot(new RealtimeCurve::CPlot(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_plot->setObjectName(QStringLiteral("plot"));
}

void CurveChartFrame::showEvent(QShowEvent* event) {
    if (!m_laidOut) {
        m_laidOut = true;
        m_nMargin = ChartMargin(width());
        chartLayout();
    }
    QWidget::showEvent(event);
}

void CurveChartFrame::resizeEvent(QResizeEvent* event) {
    if (m_laidOut)
        chartLayout();
    QWidget::resizeEvent(event);
}

void CurveChartFrame::chartLayout() {
    if (parentWidget())
        parentWidget()->update();
    m_rcClient = rect();
    const ChartFrameRects r = LayoutChartFrame(width(), height(), m_nMargin);
    m_rcFrame = toQRect(r.frame);
    m_rcPlot = toQRect(r.plot);
    m_plot->setGeometry(m_rcPlot);
    afterChartLayout();
    update();
}

void CurveChartFrame::paintEvent(QPaintEvent*) {
    // Outside the rounded frame the page's white shows, as through a window region.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(m_rcFrame.adjusted(0, 0, 1, 1)), 5, 5);
    p.fillPath(frame, m_crBack);
    p.setPen(QPen(m_crBorder, 3));
    p.drawRoundedRect(QRectF(m_rcFrame), 5, 5);
}

}  // namespace vth
