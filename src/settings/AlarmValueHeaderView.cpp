#include "settings/AlarmValueHeaderView.h"

#include <QPainter>
#include <algorithm>

#include "widgets/UiFonts.h"

namespace vth {

namespace {
const QColor kTop(51, 157, 239);
const QColor kText(255, 200, 100);
const QColor kSeparator(60, 60, 60);
constexpr int kDarkerPerRow = 8;
constexpr double kFontPixels = 14.0;
constexpr int kMargins = 6;
}  // namespace

AlarmValueHeaderView::AlarmValueHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("listHeader"));
    setFont(DesignFont(QStringLiteral("宋体"), kFontPixels * 72.0 / 96.0));
    setSectionsMovable(true);
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setFixedHeight(sizeHint().height());
}

QSize AlarmValueHeaderView::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(fontMetrics().height() + kMargins);
    return s;
}

QColor AlarmValueHeaderView::gradientAt(int y) {
    const int d = kDarkerPerRow * std::max(0, y);
    return QColor(std::max(0, kTop.red() - d), std::max(0, kTop.green() - d),
                  std::max(0, kTop.blue() - d));
}

QColor AlarmValueHeaderView::textColour() {
    return kText;
}

void AlarmValueHeaderView::paintSection(QPainter* painter, const QRect& rect,
                                        int logicalIndex) const {
    painter->save();
    for (int y = 0; y < rect.height(); ++y)
        painter->fillRect(QRect(rect.left(), rect.top() + y, rect.width(), 1), gradientAt(y));
    painter->setPen(kSeparator);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setFont(font());
    painter->setPen(kText);
    const QVariant text =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole) : QVariant();
    painter->drawText(rect, Qt::AlignCenter, text.toString());
    painter->restore();
}

}  // namespace vth
