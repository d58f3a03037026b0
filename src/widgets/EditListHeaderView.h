#pragma once

#include "widgets/GradientHeaderView.h"

namespace vth {

// The header of CEditListCtrl: 1.3 times the usual height, a vertical gradient from
// RGB(0,192,252) growing 7 darker a pixel row, "宋体" texts of 18 pixels.
class EditListHeaderView : public GradientHeaderView {
    Q_OBJECT
public:
    explicit EditListHeaderView(QWidget* parent = nullptr);

    // The colour of pixel row `y` of the gradient.
    static QColor gradientAt(int y);
};

}  // namespace vth
