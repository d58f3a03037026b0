#include "widgets/CIconButton.h"

#include <QPainter>

namespace vth {

CIconButton::CIconButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CIconButton::setIcons(const QPixmap& highlighted, const QPixmap& normal) {
    m_highlighted = highlighted;
    m_normal = normal;
    update();
}

bool CIconButton::showsHighlighted() const {
    return m_normal.isNull() || m_hover;
}

void CIconButton::paintEvent(QPaintEvent*) {
    const QPixmap& pm = showsHighlighted() ? m_highlighted : m_normal;
    if (pm.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A pressed button sinks by one pixel.
    const QRect target = isDown() ? rect().translated(1, 1) : rect();
    p.drawPixmap(target, pm);
}

void CIconButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace vth
