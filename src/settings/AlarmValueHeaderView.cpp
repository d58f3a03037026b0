#include "settings/AlarmValueHeaderView.h"

namespace vth {

namespace {
const GradientHeaderStyle kStyle{QColor(51, 157, 239), 8, 14.0, 1.0};
}  // namespace

AlarmValueHeaderView::AlarmValueHeaderView(QWidget* parent) : GradientHeaderView(kStyle, parent) {}

QColor AlarmValueHeaderView::gradientAt(int y) {
    return GradientHeaderView::gradientAt(kStyle, y);
}

}  // namespace vth
