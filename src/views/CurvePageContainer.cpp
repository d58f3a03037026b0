#include "views/CurvePageContainer.h"

#include "views/CurvePageLayout.h"
#include "views/CurvePanel.h"

namespace vth {

namespace {
QRect toQRect(const RealtimeCurve::PlotRect& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.width(), r.height()));
}
}  // namespace

CurvePageContainer::CurvePageContainer(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void CurvePageContainer::setChildren(QWidget* frame, CurvePanel* panel) {
    m_frame = frame;
    m_panel = panel;
    connect(panel, &CurvePanel::slideOutRequested, this, [this] { LayoutChildren(true); });
    connect(panel, &CurvePanel::slideInRequested, this, [this] { LayoutChildren(false); });
    LayoutChildren(false);
}

void CurvePageContainer::LayoutChildren(bool expanded) {
    m_expanded = expanded;
    if (!m_frame || !m_panel)
        return;
    const CurvePageRects r = LayoutCurvePage({0, 0, width(), height()}, expanded);
    m_frame->setGeometry(toQRect(r.frame));
    m_panel->setGeometry(toQRect(r.panel));
    update();
}

void CurvePageContainer::resizeEvent(QResizeEvent* event) {
    LayoutChildren(m_expanded);
    QWidget::resizeEvent(event);
}

}  // namespace vth
