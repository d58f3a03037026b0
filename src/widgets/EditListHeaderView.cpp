#include "widgets/EditListHeaderView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "widgets/UiFonts.h"

namespace vth {

namespace {
const QColor kTop(0, 192, 252);
const QColor kText(255, 200, 100);
const QColor kSeparator(60, 60, 60);
constexpr int kDarkerPerRow = 7;
constexpr double kHeightFactor = 1.3;
constexpr int kMargins = 6;  // the usual header: its text and a margin above and below
constexpr double kFontPixels = 18.0;
}  // namespace

EditListHeaderView::EditListHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("listHeader"));
    setFont(DesignFont(QStringLiteral("宋体"), kFontPixels * 72.0 / 96.0));
    setSectionsMovable(true);
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setFixedHeight(sizeHint().height());
}

QSize EditListHeaderView::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(static_cast<int>(std::lround((fontMetrics().height() + kMargins) * kHeightFactor)));
    return s;
}

QColor EditListHeaderView::gradientAt(int y) {
    const int d = kDarkerPerRow * std::max(0, y);
    return QColor(std::max(0, kTop.red() - d), std::max(0, kTop.green() - d),
                  std::max(0, kTop.blue() - d));
}

void EditListHeaderView::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    painter->save();
    for (int y = 0; y < rect.height(); ++y)
        painter->fillRect(QRect(rect.left(), rect.top() + y, rect.width(), 1), gradientAt(y));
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
