#include "widgets/EditListHeaderView.h"

namespace vth {

namespace {
const GradientHeaderStyle kStyle{QColor(0, 192, 252), 7, 18.0, 1.3};
}  // namespace

EditListHeaderView::EditListHeaderView(QWidget* parent) : GradientHeaderView(kStyle, parent) {}

QColor EditListHeaderView::gradientAt(int y) {
    return GradientHeaderView::gradientAt(kStyle, y);
}

}  // namespace vth
