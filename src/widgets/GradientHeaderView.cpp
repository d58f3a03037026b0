#include "widgets/GradientHeaderView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "widgets/UiFonts.h"

namespace vth {

namespace {
const QColor kText(255, 200, 100);
const QColor kSeparator(60, 60, 60);
constexpr int kMargins = 6;  // the usual header: its text and a margin above and below
}  // namespace

GradientHeaderView::GradientHeaderView(const GradientHeaderStyle& style, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_style(style) {
    setObjectName(QStringLiteral("listHeader"));
    setFont(DesignFont(QStringLiteral("宋体"), m_style.fontPixels * 72.0 / 96.0));
    setSectionsMovable(true);
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setFixedHeight(sizeHint().height());
}

QSize GradientHeaderView::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(
        static_cast<int>(std::lround((fontMetrics().height() + kMargins) * m_style.heightFactor)));
    return s;
}

QColor GradientHeaderView::gradientAt(const GradientHeaderStyle& style, int y) {
    const int d = style.darkerPerRow * std::max(0, y);
    return QColor(std::max(0, style.top.red() - d), std::max(0, style.top.green() - d),
                  std::max(0, style.top.blue() - d));
}

QColor GradientHeaderView::textColour() {
    return kText;
}

void GradientHeaderView::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    painter->save();
    for (int y = 0; y < rect.height(); ++y)
        painter->fillRect(QRect(rect.left(), rect.top() + y, rect.width(), 1),
                          gradientAt(m_style, y));
    painter->setPen(kSeparator);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setFont(font());
    painter->setPen(kText);
    const QVariant text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole)
                                  : QVariant();
    painter->drawText(rect, Qt::AlignCenter, text.toString());
    painter->restore();
}

}  // namespace vth
