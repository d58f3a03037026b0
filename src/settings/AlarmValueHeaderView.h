#pragma once

#include <QHeaderView>

namespace vth {

// The header of list "报警值列表": a vertical gradient from RGB(51,157,239) growing 8
// darker a pixel row, "宋体" texts of 14 pixels in RGB(255,200,100), centred; the
// columns can be dragged into another order.
class AlarmValueHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit AlarmValueHeaderView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The colour of pixel row `y` of the gradient.
    static QColor gradientAt(int y);
    static QColor textColour();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace vth
