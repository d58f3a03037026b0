#pragma once

#include "widgets/GradientHeaderView.h"

namespace vth {

// The header of list "报警值列表": a vertical gradient from RGB(51,157,239) growing 8
// darker a pixel row, "宋体" texts of 14 pixels, the usual height.
class AlarmValueHeaderView : public GradientHeaderView {
    Q_OBJECT
public:
    explicit AlarmValueHeaderView(QWidget* parent = nullptr);

    // The colour of pixel row `y` of the gradient.
    static QColor gradientAt(int y);
};

}  // namespace vth
